#pragma once
// The gallery skin panel: a picture from the phone's gallery for the garage bus's body and one
// for its glass, applied after a rewarded skin ad (free with the season pass).
#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/media/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

class BusInitializer;

class CustomPaint : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> errorUI;
    engine::Ref<engine::Text> errorText;
    engine::Ref<engine::Image> bodyImage, glassImage;
    std::shared_ptr<engine::Texture2D> tempBody, tempGlass;
    std::string tempBodyPath, tempGlassPath;
    engine::Ref<BusInitializer> busInitializer;
    engine::Ref<engine::GameObject> texturePanel;

    void SelectBody();
    void SelectGlass();
    void PickImage(int maxSize, std::function<void(std::shared_ptr<engine::Texture2D>, const std::string&)> tex, bool isBody);
    void OnApply();
    void ResetSkin();
    void ShowErroUI(const std::string& msg);

private:
    void ClearPicked();
};

}  // namespace game
