#pragma once
// Calls from the menu into screens that are not built yet (season-pass tiers, seasonal events,
// the settings panel, the skin exchange, multiplayer). Each does nothing until
// the screen that answers it sets it.
#include <functional>
#include <string>

#include "game/menu/SeasonalEventRecords.h"

namespace game {

struct MenuHooks {
    // SettingsQIRO.Setup on the menu's settings panel.
    static inline std::function<void()> applySettings;
    // SeasonalEventsManager.LoadConfigData, after the season check.
    static inline std::function<void()> loadSeasonalEvents;
    // SeasonalEventsManager.UpdateData(record, index) and the number of configured events.
    static inline std::function<void(const EventsConfigForDataBase&, int)> updateSeasonalEvent;
    static inline std::function<int()> seasonalEventCount;
    // SeasonPassInitializer.ShowPopup after a season-pass save, and the tier cells' set-up.
    static inline std::function<void()> showSeasonPassPopup;
    static inline std::function<void()> setupSeasonPassTiers;
    // SkinInitializer.instance.Init once the show bus is on stage.
    static inline std::function<void()> initSkins;
    // MultiplayerController.UpdateRegion(region).
    static inline std::function<void(const std::string&)> joinMultiplayer;

    template <class F, class... A>
    static void Call(const F& hook, A&&... args) {
        if (hook) hook(std::forward<A>(args)...);
    }
};

}  // namespace game
