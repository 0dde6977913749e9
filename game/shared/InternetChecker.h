#pragma once
#include "engine/Engine.h"

namespace game {

// The no-internet panel. It asks the device only; no request is made.
class InternetChecker : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> noInternetPanel;

    void CheckConnection();
    bool IsConnectedToInternet() const;
    void Exit();
};

}  // namespace game
