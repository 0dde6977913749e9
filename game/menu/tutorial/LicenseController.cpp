#include "game/menu/tutorial/LicenseController.h"

#include <algorithm>
#include <random>

#include "engine/core/Utf8.h"
#include "game/player/BackendController.h"
#include "game/player/Global.h"
#include "game/player/NameRules.h"
#include "game/player/NetworkUtils.h"
#include "game/shared/LoadingScreen.h"
#include "game/shared/Waiter.h"
#include "packages/calendar/Calendar.h"

namespace game {

using namespace engine;

namespace {

bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

std::string WithoutBlanks(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

void HideOverlay() {
    if (LoadingScreen::instance) LoadingScreen::instance->Hide();
}

}  // namespace

void LicenseController::Awake() { HideOverlay(); }

std::string LicenseController::GenerateLicense() {
    static std::mt19937 rng{std::random_device{}()};
    std::string stamp = calendar::Calendar::Format(calendar::Calendar::LocalNow(), "ddMM HHmm ss");
    return "ORVA " + stamp + std::to_string(std::uniform_int_distribution<int>(0, 99)(rng));
}

void LicenseController::SetName() {
    if (!nameInput) return;
    if (nameTextL) nameTextL->text = nameInput->text();
    std::string compact = WithoutBlanks(nameInput->text());
    if (compact != nameInput->text()) nameInput->SetTextWithoutNotify(compact);
    if (signatureText) signatureText->text = compact;
}

void LicenseController::ValidateUsername() {
    if (nameValidator) nameValidator->ShowFeedback(nameInput && !Blank(nameInput->text()));
}

void LicenseController::SetGender() {
    if (!nationalityDropdown) return;
    bool chosen = nationalityDropdown->value() != 0;
    if (genderValidator) genderValidator->ShowFeedback(chosen);
    if (chosen && nationalityTextL) nationalityTextL->text = nationalityDropdown->shownText();
}

void LicenseController::ShowLicense() {
    if (!Global::user) Global::user = UserData{};
    Global::user->LicenseID = GenerateLicense();
    if (idTextL) idTextL->text = Global::user->LicenseID;
    if (firstStep) firstStep->SetActive(false);
}

bool LicenseController::HasSpecialChars(const std::string& yourString) {
    auto normal = engine::utf8::Nfc(yourString);
    return !normal || !engine::utf8::OnlyLettersAndDigits(*normal);
}

void LicenseController::CommonError(const std::string& message, float delay) {
    if (!commonErrorText) return;
    commonErrorText->text = message;
    commonErrorText->gameObject()->SetActive(true);
    int generation = ++errorGeneration_;
    Ref<LicenseController> self = this;
    Waiter::Wait(delay, [self, generation] {
        if (self && self->errorGeneration_ == generation && self->commonErrorText)
            self->commonErrorText->gameObject()->SetActive(false);
    }, this);
}

void LicenseController::SubmitButton() {
    if (submitting_) return;
    std::string typed = nameInput ? nameInput->text() : std::string();
    if (Blank(typed) || !nationalityDropdown || nationalityDropdown->value() == 0) {
        CommonError("Information missing! Check all fields", kErrorSeconds);
        return;
    }
    auto name = NameRules::Claimable(typed);
    if (!name) {
        CommonError("Special characters in username is not allowed", kErrorSeconds);
        return;
    }
    submitting_ = true;
    if (LoadingScreen::instance) LoadingScreen::instance->Show("Creating License...");
    Debug::Log("age " + std::to_string(age));
    if (!Global::user) Global::user = UserData{};
    UserData& u = *Global::user;
    u.DisplayName = Global::zarvoUser ? Global::zarvoUser->Name : std::string();
    u.Email = Global::zarvoUser ? Global::zarvoUser->Email : std::string();
    u.Username = *name;
    u.Status = 0;
    u.DisplayPictureUrl = "default://0";
    u.Age = age;
    u.Gender = nationalityDropdown->shownText();
    if (!BackendController::instance) {
        submitting_ = false;
        return;
    }
    Ref<LicenseController> self = this;
    auto taken = [self] {
        if (!self) return;
        self->CommonError("Username already exists, please choose another username", kErrorSeconds);
        Debug::Log("Username Exists!");
        HideOverlay();
        self->submitting_ = false;
    };
    const std::string uid = Global::zarvoUser ? Global::zarvoUser->UID : std::string();
    // A name this player's own earlier try claimed is still theirs to take.
    BackendController::instance->GetUserIdFromUsername(*name)
        .OnSuccess([self, taken, uid](const firebase::Value& owner) {
            if (!self) return;
            if (!std::holds_alternative<std::monostate>(owner) && (uid.empty() || firebase::ValueToText(owner) != uid))
                return taken();
            if (!self->granted_ && self->defaultData) {
                self->defaultData->ClaimDefaultItems();
                self->granted_ = true;
            }
            if (!Global::user) Global::user = UserData{};
            Global::user->LicenseID = GenerateLicense();
            self->StoreNewUserData(*Global::user, [self] {
                if (self) self->Finish();
            });
        })
        // The check itself failed: the player may try again.
        .OnError([self](const firebase::RequestException& e) {
            Debug::LogError(std::string("username check: ") + e.what());
            HideOverlay();
            if (self) self->submitting_ = false;
        });
}

void LicenseController::StoreNewUserData(UserData tmpUser, std::function<void()> batchedWorks) {
    Ref<LicenseController> self = this;
    auto store = [self, batchedWorks](UserData profile) {
        if (Global::user) Global::user->GeoData = profile.GeoData;
        if (!BackendController::instance || !Global::zarvoUser) return;
        using Failure = BackendController::NewUserFailure;
        BackendController::instance->StoreNewUserInfo(Global::zarvoUser->UID, profile, batchedWorks, [self](Failure why) {
            if (!self) return;
            HideOverlay();
            self->submitting_ = false;
            switch (why) {
                case Failure::NameTaken:
                    self->CommonError("Username already exists, please choose another username", kErrorSeconds);
                    break;
                case Failure::ProfileExists:
                    // Never overwritten: the menu loads the stored one.
                    self->CommonError("A licence is already stored for this account", kErrorSeconds);
                    if (self->lastStep) self->lastStep->SetActive(true);
                    break;
                case Failure::NotStored:
                    self->CommonError("The licence could not be stored, please try again", kErrorSeconds);
                    break;
            }
        });
    };
    NetworkUtils::GetGeoInfo(
        [tmpUser, store](const IpData& ip) mutable {
            Debug::LogWarning("GEO DATA " + JsonUtility::ToJson(ip));
            tmpUser.GeoData = ip;
            store(tmpUser);
        },
        [tmpUser, store]() mutable {
            Debug::LogWarning("GEO DATA null");
            tmpUser.GeoData = IpData{};
            store(tmpUser);
        });
}

void LicenseController::Finish() {
    if (!Global::statistics) Global::statistics = Statistics{};
    StartAfresh(*Global::statistics);
    if (Global::user && idTextL) idTextL->text = Global::user->LicenseID;
    if (firstStep) firstStep->SetActive(false);
    if (lastStep) lastStep->SetActive(true);
    if (licenceParent) licenceParent->set_localPosition(lastSteplicensePos);
    if (seal) seal->SetActive(true);
    HideOverlay();
    if (BackendController::instance && Global::zarvoUser)
        BackendController::instance->StoreStatistics(Global::zarvoUser->UID, *Global::statistics);
    Debug::Log("Upload new user!");
    submitting_ = false;
}

void LicenseController::GotoMenu() {
    Debug::Log("Go To Menu");
    SceneManager::LoadScene("Menu");
}

}  // namespace game
