#pragma once
// One row of a garage list: name, icon, id and price, and its three marks (lock, the row being
// viewed, the fitted item).
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

class ItemPrefabDataHolder : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Text> itemNameText;
    engine::Ref<engine::Image> itemIcon;
    std::string itemID;
    int itemPrice = 0;
    engine::Ref<engine::GameObject> lockUnlockObj, selectedFullObj, selectedGreenObj;

    void LockStatusUI(bool isLocked) { Show(lockUnlockObj, isLocked); }
    void SelectUI() { Show(selectedFullObj, true); }
    void UnselectUI() { Show(selectedFullObj, false); }
    void GreenSelectUI() { Show(selectedGreenObj, true); }
    void GreenUnselectUI() { Show(selectedGreenObj, false); }

private:
    static void Show(const engine::Ref<engine::GameObject>& mark, bool on) {
        if (mark) mark->SetActive(on);
    }
};

}  // namespace game
