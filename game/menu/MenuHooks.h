#pragma once
// Calls from the menu into screens that are not built yet (the settings panel, the skin
// exchange, multiplayer). Each does nothing until the screen that answers it sets it.
#include <functional>
#include <string>

namespace game {

struct MenuHooks {
    // SettingsQIRO.Setup on the menu's settings panel.
    static inline std::function<void()> applySettings;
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
