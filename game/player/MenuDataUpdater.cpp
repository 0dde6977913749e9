#include "game/player/MenuDataUpdater.h"

#include "game/menu/MenuController.h"
#include "game/player/BackendController.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"

namespace game {

void MenuDataUpdater::Btn_SeasonPassExpireDate() {
    if (!BackendController::instance) return;
    BackendController::instance->GetSeasonPassExpireDate().OnSuccess([](const std::string& text) {
        if (text == "null") return;
        std::string date = text;
        while (!date.empty() && date.front() == '"') date.erase(date.begin());
        while (!date.empty() && date.back() == '"') date.pop_back();
        Global::seasonPassExpireDate = date;
        if (DataManager::self) DataManager::self->SaveSeasonExpireDate(date);
    });
}

void MenuDataUpdater::Btn_PremiumUser() {
    if (Global::hasSeasonPass || !BackendController::instance || !Global::zarvoUser) return;
    std::string season = MenuController::instance && MenuController::instance->seasonPassManager
                             ? MenuController::instance->seasonPassManager->PassConfig.seasonPassID
                             : std::string();
    BackendController::instance->ValidatePremiumUser(Global::zarvoUser->UID, season)
        .OnSuccess([season](const firebase::Value& v) {
            Global::hasSeasonPass = firebase::ValueToText(v) == "1";
            if (DataManager::self) DataManager::self->SavePremiumUser(Global::hasSeasonPass, season);
        })
        .OnError([](const firebase::RequestException& e) { engine::Debug::LogError(e.what()); });
}

}  // namespace game
