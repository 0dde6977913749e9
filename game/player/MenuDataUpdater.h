#pragma once
// Menu buttons that re-read the season's end date and the premium flag on demand.
#include "engine/Engine.h"

namespace game {

class MenuDataUpdater : public engine::MonoBehaviour {
public:
    void Btn_SeasonPassExpireDate();
    void Btn_PremiumUser();
};

}  // namespace game
