#pragma once
// The saved career ride "InGameSavedData.json" in the persistent data folder: written from the
// pause panel, offered by the menu, copied back into GlobalData to continue, deleted when the
// ride ends. A file that does not describe a ride of this catalogue with a bus the player owns
// counts as no save.
#include <functional>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "game/player/GameMode.h"

namespace game {

struct TerminalObject;

class GameSaveLoad : public engine::MonoBehaviour {
public:
    struct SaveDataInGame {
        int SELECTED_TERMINAL = 0;
        int SELECTED_ROUTE = 0;
        std::string SELECTED_TERMINAL_NAME;
        std::string SELECTED_ROUTE_NAME;
        std::string SELECTED_TERMINAL_ID;
        std::string SELECTED_ROUTE_ID;
        int DISTANCE_BTW_TERMINAL_ROUTE = 0;
        int PLAY_TIME = 0;
        std::string DEFAULT_SUBSCENE;
        std::string SELECTED_MOTHER_SCENE_NAME;
        std::string CURRENT_SUBSCENE;
        std::string ADITIONAL_SUBSCENE;
        int SPAWN_POINT_INDEX = 0;
        float BUSACCELERATION = 0;
        float BUSTOTALRUN = 0;
        WeatherMode currentWeatherMode = WeatherMode::Day;
        GameMode GAME_MODE_TYPE = GameMode::Career;
        float busPosX = 0, busPosY = 0, busPosZ = 0;
        float busRotX = 0, busRotY = 0, busRotZ = 0;
        float busFuel = 0;
        std::string busID;
        float timeSinceRideStarted = 0;
        bool inPassengerMission = false;
        int overSpeedDuration = 0;
    };

    static inline engine::Ref<GameSaveLoad> self;

    std::optional<SaveDataInGame> LoadedData;
    bool HasSavedData = false;
    engine::Vector3 busPos;
    engine::Quaternion busRot;

    void Awake() override;

    static std::string SavePath();

    void SaveGame();
    bool LoadFromJson();
    void Btn_SavedGameDataCheck();
    void Btn_ContinueGame();
    void Btn_DeleteSavedData();

    // Field-name JSON in the record's order; floats in the shortest form that reads back equal.
    static std::string ToJson(const SaveDataInGame& data);
    // Throws std::runtime_error naming what is wrong: not JSON, a missing or mistyped field.
    static SaveDataInGame FromJson(const std::string& text);
    // Empty when the record fits the catalogue and the player's buses, else why not.
    static std::string Validate(const SaveDataInGame& data, const TerminalObject& catalogue);

};

}  // namespace game
