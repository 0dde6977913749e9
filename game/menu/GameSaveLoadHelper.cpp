#include "game/menu/GameSaveLoadHelper.h"

#include "game/driving/GameSaveLoad.h"

namespace game {

using namespace engine;

void GameSaveLoadHelper::Start() {
    struct Bind {
        Ref<Button>& button;
        void (GameSaveLoad::*action)();
    };
    for (const Bind& b : {Bind{gameContinueBtn, &GameSaveLoad::Btn_ContinueGame},
                          Bind{savedGameDataCheckBtn, &GameSaveLoad::Btn_SavedGameDataCheck},
                          Bind{cancelBtn, &GameSaveLoad::Btn_DeleteSavedData}}) {
        if (!b.button) continue;
        b.button->onClick.RemoveAllListeners();
        auto action = b.action;
        b.button->onClick.AddListener([action] {
            if (auto* save = GameSaveLoad::self.get()) (save->*action)();
        });
    }
}

void GameSaveLoadHelper::OnDestroy() {
    for (Ref<Button>* b : {&gameContinueBtn, &savedGameDataCheckBtn, &cancelBtn})
        if (*b) (*b)->onClick.RemoveAllListeners();
}

}  // namespace game
