#pragma once
// The current selection and ride, carried across scene loads. Texts use the empty text for
// "not set"; the news item on show is absent until the menu reads one.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/GameSettings.h"
#include "game/player/BusCustomSkin.h"
#include "game/player/GameMode.h"
#include "game/player/News.h"
#include "game/player/SkinDataTransfer.h"

namespace game {

class GlobalData {
public:
    GlobalData() = delete;

    static inline int SELECTED_TERMINAL = 0;
    static inline int SELECTED_ROUTE = 0;
    static inline std::string SELECTED_TERMINAL_NAME;
    static inline std::string SELECTED_ROUTE_NAME;
    static inline std::string SELECTED_TERMINAL_ID;
    static inline std::string SELECTED_ROUTE_ID;
    static inline int DISTANCE_BTW_TERMINAL_ROUTE = 0;  // km
    static inline int PLAY_TIME = 0;
    static inline int TRAFFIC_FREQUENCY = 0;
    static inline std::string DEFAULT_SUBSCENE;
    static inline std::string CURRENT_SUBSCENE;
    static inline std::string ADITIONAL_SUBSCENE;
    static inline std::string SELECTED_MOTHER_SCENE_NAME;
    static inline int SPAWN_POINT_INDEX = 0;
    static inline float BUSACCELERATION = 0;
    static inline float BUSTOTALRUNTIME = 0;  // seconds
    static inline std::string PLAYSTOREBASE =
        GameSettings::GetString("playStoreBase", "https://play.google.com/store/apps/details?id=");
    static inline std::vector<SkinDataTransfer> skin;
    static inline bool fastTravel = false;
    static inline int overSpeedTime = 0;
    static inline bool isInMission = false;
    static inline bool isExclusive = false;
    static inline bool isSpecialTrip = false;
    static inline std::string specialTripBusID = "bus1";
    static inline bool isTesting = false;
    static inline int playerIndex = 0;
    static inline std::string selectedBus;
    static inline std::string selectedRegion = "asia";
    static inline std::vector<BusCustomSkin> customSkins;
    static inline bool busSpawned = false;
    static inline engine::Vector3 fastTravelPosition;
    static inline engine::Vector3 fastTravelRotation;  // Euler degrees
    static inline WeatherMode currentWeatherMode = WeatherMode::Day;
    static inline GameMode GAME_MODE_TYPE = GameMode::Career;
    static inline bool loadingInProgress = false;
    static inline int missionIndex = 0;
    static inline std::optional<News> news;
    static inline float tempFuelAmmount = 0;

    // Preference "bs"; "bus1" when absent, without writing it.
    static std::string GetSelectedBusID();
    // Dirt of selectedBus, 0 clean to 1.
    static float GetDirtData();
    static void SetDirtData(float amount);
    static void IncreaseDirt(float amountToIncrease);

    // Before a new drive: clears the ride, keeps ids, mode and the multiplayer fields.
    static void ResetGlobalData();

    // An index outside customSkins does nothing.
    static void RemoveCustomSkin(int index);
    static void UpdateBusCustomSkins();
    static void LoadImage(const std::string& id);
};

}  // namespace game
