#include "game/player/VersionChecker.h"

#include "game/GameSettings.h"
#include "game/player/BackendController.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "game/player/LoginController.h"
#include "game/shared/LoadingScreen.h"

namespace game {

using namespace engine;

namespace {

void Show(const Ref<GameObject>& panel, bool on) {
    if (panel) panel->SetActive(on);
}

// A client of the game database that speaks with the admin credential; none without one.
std::optional<firebase::DatabaseClient> AdminClient() {
    std::string credential = GameSettings::GetString("adminCredential", "");
    if (credential.empty() || !BackendController::instance) {
        Debug::LogError("upload mode needs the admin credential (setting adminCredential); nothing was written");
        return std::nullopt;
    }
    firebase::DatabaseClient client(BackendController::instance->db->rootUrl());
    client.SetAuthToken(credential);
    return client;
}

}  // namespace

void VersionChecker::Start() {
    if (uploadVersion && testMode) {
        if (auto admin = AdminClient())
            admin->Replace("testing", Json{{"canTest", 1}})
                .OnSuccess([] { Debug::Log("Uploaded testing mode"); })
                .OnError([](const firebase::RequestException& e) { Debug::LogError(e.what()); });
        return;
    }
    if (uploadVersion) {
        if (auto admin = AdminClient())
            admin->Replace("gameVersion", gameVersion)
                .OnSuccess([] { Debug::Log("Uploaded Game Version"); })
                .OnError([](const firebase::RequestException& e) { Debug::LogError(e.what()); });
        return;
    }
    if (!BackendController::instance) {
        // A menu started without the start-up scene's gateway has nothing to ask.
        Debug::LogWarning("version gate: no game-database gateway");
        return;
    }
    if (testMode) {
        Ref<VersionChecker> self = this;
        BackendController::instance->GetTestingVersion()
            .OnSuccess([self](const firebase::Value& value) {
                long long canTest = firebase::ValueToWhole(value);
                if (!self) return;
                Show(self->testingOver, canTest == 0);
                Debug::Log("TEST VERSION: " + std::to_string(canTest));
                if (self->loginController) self->loginController->TryUpdate();
            })
            .OnError([](const firebase::RequestException& e) { Debug::LogError(e.what()); });
        return;
    }
    CheckVersion();
}

std::optional<bool> VersionChecker::Passes(const GameVersion& backend, const GameVersion& own) {
    switch (Application::platform) {
        case RuntimePlatform::Android:
        case RuntimePlatform::LinuxPlayer:  // this build's headless player stands for the phone
            return backend.androidVersion == own.androidVersion || own.androidVersion == backend.buildVersion;
        case RuntimePlatform::IPhonePlayer:
            return backend.iosVersion == own.iosVersion;
        case RuntimePlatform::WindowsEditor: {
            bool pass = backend.androidVersion == own.androidVersion || own.androidVersion == backend.buildVersion;
            if (!pass)
                Debug::Log("Version mismatch. backend version: " + backend.androidVersion +
                           " editor version: " + own.androidVersion);
            return pass;
        }
    }
    return std::nullopt;
}

void VersionChecker::CheckVersion() {
    if (LoadingScreen::instance) LoadingScreen::instance->Show("");
    Show(mismatchPanel, false);
    Show(readErrorPanel, false);
    Ref<VersionChecker> self = this;
    // Without a record to judge by the start-up cannot go on: the player is told and may ask again.
    auto unread = [self] {
        if (!self) return;
        if (LoadingScreen::instance) LoadingScreen::instance->Hide();
        if (self->readErrorText) self->readErrorText->text = kReadErrorText;
        Show(self->readErrorPanel, true);
    };
    BackendController::instance->ValidateVersion()
        .OnSuccess([self, unread](const std::string& text) {
            if (!self) return;
            GameVersion backend;
            try {
                backend = JsonUtility::FromJson<GameVersion>(text);
            } catch (const std::exception& e) {
                Debug::LogError(std::string("the version record does not read: ") + e.what());
                return unread();
            }
            Global::customAdsEnabled = backend.customAds == 0;
            if (backend.maintaining) {
                if (LoadingScreen::instance) LoadingScreen::instance->Hide();
                if (self->maintenaceText)
                    self->maintenaceText->text = backend.maintainingMessage.empty() ? kMaintenanceText
                                                                                    : backend.maintainingMessage;
                Show(self->maintenancePanel, true);
                return;
            }
            auto pass = Passes(backend, self->gameVersion);
            if (!pass) return;
            if (*pass) {
                if (self->loginController) self->loginController->TryUpdate();
                return;
            }
            if (LoadingScreen::instance) LoadingScreen::instance->Hide();
            Show(self->mismatchPanel, true);
        })
        .OnError([unread](const firebase::RequestException& e) {
            Debug::LogError(std::string("version check: ") + e.what());
            unread();
        });
}

void VersionChecker::RetryVersionCheck() {
    if (BackendController::instance) CheckVersion();
}

void VersionChecker::UpdateGame() {
    if (Application::platform == RuntimePlatform::Android || Application::platform == RuntimePlatform::WindowsEditor ||
        Application::platform == RuntimePlatform::LinuxPlayer)
        Application::OpenURL(GlobalData::PLAYSTOREBASE + androidIdentifier);
}

void VersionChecker::ExitGame() { Application::Quit(); }

void VersionChecker::CheckContinue() {
    if (loginController) loginController->TryUpdate();
}

void VersionChecker::UpdateAndClear() {
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetString(gameVersion.androidVersion, "android");
    if (loginController) loginController->TryUpdate();
    Show(updatePanel, false);
    Application::Quit();
}

}  // namespace game
