#pragma once
// The menu's start-up gate: the backend's version record decides whether this build goes on
// (maintenance, out of date, or on to the data loading). Its upload mode writes this build's
// record (or the test flag) instead; those are global switches, so they are written only with
// the admin credential (setting "adminCredential"), never with a player's token.
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Text.h"
#include "game/player/GameVersion.h"

namespace game {

class LoginController;

class VersionChecker : public engine::MonoBehaviour {
public:
    std::string androidIdentifier = "com.citybus.game";
    engine::Ref<LoginController> loginController;
    engine::Ref<engine::GameObject> mismatchPanel, testingOver, maintenancePanel, updatePanel;
    // Shown when the version record cannot be read (no answer, an error, no record): its text
    // says why and its button asks again.
    engine::Ref<engine::GameObject> readErrorPanel;
    engine::Ref<engine::Text> readErrorText;
    engine::Ref<engine::Text> maintenaceText;
    GameVersion gameVersion;  // this build's own copy
    bool uploadVersion = false;
    bool testMode = false;

    static constexpr const char* kMaintenanceText = "Game is under maintenance! Try again later";
    static constexpr const char* kReadErrorText = "Network Error";

    void Start() override;

    void UpdateGame();
    void ExitGame();
    void CheckContinue();
    void UpdateAndClear();
    void RetryVersionCheck();

    // The version gate proper (neither mode).
    void CheckVersion();
    // This platform's comparison of the backend's record with the own copy; none on a platform
    // the gate does not know.
    static std::optional<bool> Passes(const GameVersion& backend, const GameVersion& own);
};

}  // namespace game
