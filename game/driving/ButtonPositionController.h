#pragma once
// The driving-control layout editor: a copy of the driving-control canvas above everything, its
// controls dragged by the finger, the anchored positions stored for the next drive.
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/driving/ButtonLayoutFile.h"

namespace game {

class ButtonPositionController : public engine::MonoBehaviour {
public:
    using JsonDataClass = ButtonLayoutData;

    engine::Prefab canvasTemplate;
    std::vector<engine::Ref<engine::RectTransform>> buttons;
    std::vector<engine::Vector2> buttonPosList;
    engine::Ref<engine::GameObject> copy;
    engine::Ref<engine::Canvas> canvas;

    void CustomizeBtn();
    void LoadPositionBtn();
    bool LoadFromJson();
    void SavePositionBtn();
    void SaveToJson();
    void ExitBtn();
    void ReaseSavedData();
    void EnableEdit();
    void DisableEdit();
};

}  // namespace game
