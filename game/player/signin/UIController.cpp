#include "game/player/signin/UIController.h"

#include <cmath>

#include "engine/core/Utf8.h"
#include "game/player/BackendController.h"
#include "game/player/DataManager.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "game/player/signin/Alert.h"
#include "game/player/signin/UIExtension.h"
#include "game/shared/CurrencyController.h"
#include "game/shared/LoadingScreen.h"

namespace game {

using namespace engine;

namespace {

constexpr const char* kMenuScene = "Menu";
// The uid of the account the player state and cache were last filled for.
constexpr const char* kSignedInUidKey = "signedInUid";

void ShowOverlay() {
    if (LoadingScreen::instance) LoadingScreen::instance->Show("");
}
void HideOverlay() {
    if (LoadingScreen::instance) LoadingScreen::instance->Hide();
}

// Empty, only white space, or bytes that are no text (no request body can carry them).
bool Blank(const InputField* field) {
    if (!field) return true;
    return field->text().find_first_not_of(" \t\r\n") == std::string::npos || !engine::utf8::IsValid(field->text());
}

std::string TextOf(const InputField* field) { return field ? field->text() : std::string(); }

std::string Read(const Json& reply, const char* key) {
    auto it = reply.find(key);
    if (it == reply.end() || !it->is_string()) throw std::runtime_error(std::string("the reply has no ") + key);
    return it->get<std::string>();
}

std::string ReadOr(const Json& reply, const char* key) {
    auto it = reply.find(key);
    return it != reply.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void SendLogin(const std::string& provider) {
    try {
        if (BackendController::instance && BackendController::instance->Analytics)
            BackendController::instance->Analytics->SendEvent("login", provider);
    } catch (const std::exception& e) {
        Debug::LogWarning(std::string("login event not sent: ") + e.what());
    }
}

// Replies reach a step only as text; one that does not parse ends the flow with the log line.
template <class F>
void WithReply(const std::string& text, const char* flow, F f) {
    try {
        f(Json::parse(text));
    } catch (const std::exception& e) {
        Debug::LogError(std::string(flow) + ": " + e.what());
        HideOverlay();
    }
}

}  // namespace

void UIController::Awake() {
    GlobalData::isTesting = isTesting;
    api = std::make_unique<APIHelper>(config);
    auth = std::make_unique<Authentication>(config, *api);
    if (instance && instance.get() != this) {
        Object::Destroy(this);
        return;
    }
    instance = this;
    if (emailPass) emailPass->SetActive(config.emailPassLogin);
    if (google) google->SetActive(config.googleLogin);
    if (facebook) facebook->SetActive(config.facebookLogin);
    if (apple) apple->SetActive(Application::platform == RuntimePlatform::IPhonePlayer);
    TryAutoLogin();
}

void UIController::TryAutoLogin() {
    if (!PlayerPrefs::HasKey(Application::version)) {
        if (clearPanel) clearPanel->SetActive(true);
        return;
    }
    if (clearPanel) clearPanel->SetActive(false);
    // A run that is ending (the cache did not read back) would spend the refresh token and
    // never store the one that replaces it: the next start signs in with it instead.
    if (Application::QuitRequested()) return;
    ShowOverlay();
    std::string refresh = SecureStore::Get("refreshToken");
    if (refresh.empty()) {
        HideOverlay();
        return;
    }
    Ref<UIController> self = this;
    api->AutoLogin(refresh, [self, helper = *api](const std::string& reply) {
        WithReply(reply, "automatic sign-in", [&](const Json& r) {
            std::string userId = Read(r, "user_id");
            std::string idToken = Read(r, "id_token");
            BeginAccount(userId);
            helper.GetData("user", userId, idToken, [self, userId](const std::string& record) {
                if (record != "null") {
                    if (self) self->SwitchToMenu(record, userId);
                    return;
                }
                // No account record to go on with: the player signs in by hand.
                HideOverlay();
            });
        });
    });
}

void UIController::SignUp() {
    if (Blank(regEmail) || Blank(regPass) || Blank(regName)) {
        Alert::Show("Inputs Required", "Please fill all inputs", false);
        return;
    }
    ShowOverlay();
    Ref<UIController> self = this;
    api->HandleEmailPassword(TextOf(regEmail), TextOf(regPass), true, [self](const std::string& reply) {
        if (self) self->OnSignUp(reply);
    });
}

void UIController::OnSignUp(const std::string& reply) {
    WithReply(reply, "sign-up", [&](const Json& r) {
        std::string localId = Read(r, "localId");
        std::string idToken = Read(r, "idToken");
        api->SendVerificationEmail(idToken);
        ZarvoUser record;
        record.Email = ReadOr(r, "email");
        record.Name = TextOf(regName);
        record.UID = localId;
        record.ZarvoCoin = 0;
        record.Games = {config.gameName};
        Ref<UIController> self = this;
        api->PutData("user", localId, Json(record), idToken, [self] {
            HideOverlay();
            if (self) self->MoveIn(self->confirmPanel);
        });
    });
}

void UIController::Login() {
    if (Blank(loginEmail) || Blank(loginPass)) {
        Alert::Show("Inputs Required", "Please fill all inputs", false);
        return;
    }
    ShowOverlay();
    Ref<UIController> self = this;
    api->HandleEmailPassword(TextOf(loginEmail), TextOf(loginPass), false, [self](const std::string& reply) {
        if (self) self->OnLogin(reply);
    });
}

void UIController::OnLogin(const std::string& reply) {
    WithReply(reply, "sign-in", [&](const Json& r) {
        std::string localId = Read(r, "localId");
        std::string idToken = Read(r, "idToken");
        std::string mail = ReadOr(r, "email");
        Ref<UIController> self = this;
        APIHelper helper = *api;
        std::string gameName = config.gameName;
        api->CheckEmailVerified(idToken, [self, helper, localId, idToken, mail, gameName](bool verified) {
            HideOverlay();
            if (!verified) {
                APIHelper::LogOut();
                Alert::Show("Verify Email", "Please verify your email to continue", false);
                // The sign-up's mail may never have gone out (or be lost): each such sign-in
                // sends it again, so the address is never stuck unverified.
                helper.SendVerificationEmail(idToken);
                return;
            }
            BeginAccount(localId);
            helper.GetData("user", localId, idToken, [self, helper, localId, idToken, mail, gameName](const std::string& record) {
                if (record != "null") {
                    SendLogin("email_pass");
                    if (self) self->SwitchToMenu(record, localId);
                    return;
                }
                // A verified account whose record never got stored (its sign-up write failed):
                // the record is made now, as the sign-up would have made it.
                ZarvoUser made;
                made.Email = mail;
                made.Name = mail.substr(0, mail.find('@'));
                made.UID = localId;
                made.Games = {gameName};
                helper.PutData("user", localId, Json(made), idToken, [self, made, localId] {
                    Global::zarvoUser = made;
                    SendLogin("email_pass");
                    if (self) self->SwitchToMenu("null", localId);
                });
            });
        });
    });
}

void UIController::GoogleLogin() {
    ShowOverlay();
    Ref<UIController> self = this;
    auth->GoogleLogin([self](const std::string& reply) {
        Debug::Log("Google login");
        if (self) self->CommonLogin(reply, "Google");
    });
}

void UIController::FacebookLogin() {
    ShowOverlay();
    auth->FacebookLogin();
}

void UIController::HandleFacebookLogin(const std::string& data) { CommonLogin(data, "Facebook"); }

void UIController::WarnFacebookLogin() {
    HideOverlay();
    UIExtension::DoHorizontalTransition(warningPanel, 0, {}, 0.3f);
}

void UIController::CommonLogin(const std::string& reply, const std::string& provider) {
    WithReply(reply, "provider sign-in", [&](const Json& r) {
        std::string localId = Read(r, "localId");
        std::string idToken = Read(r, "idToken");
        std::string mail = ReadOr(r, "email");
        std::string fullName = ReadOr(r, "fullName");
        BeginAccount(localId);
        Ref<UIController> self = this;
        APIHelper helper = *api;
        api->GetData("user", localId, idToken, [=](const std::string& record) {
            if (record != "null") {
                if (self) self->SwitchToMenu(record, localId);
                return;
            }
            if (!Global::zarvoUser) Global::zarvoUser = ZarvoUser{};
            Global::zarvoUser->Name = fullName;
            Global::zarvoUser->ZarvoCoin = 0;
            Global::zarvoUser->Email = mail;
            Global::zarvoUser->UID = localId;
            helper.PutData("user", localId, Json(*Global::zarvoUser), idToken, [self, localId, provider] {
                if (self) self->SwitchToMenu("null", localId);
                SendLogin(provider);
            });
        });
    });
}

void UIController::AppleLogin() {
    ShowOverlay();
    Ref<UIController> self = this;
    auth->AppleLogin([self](const std::string& reply) {
        if (!self) return;
        WithReply(reply, "Apple sign-in", [&](const Json& r) {
            self->uid = Read(r, "localId");
            self->appleIdToken = Read(r, "idToken");
            self->email = ReadOr(r, "email");
            BeginAccount(self->uid);
            std::string id = self->uid;
            self->api->GetData("user", self->uid, self->appleIdToken, [self, id](const std::string& record) {
                SendLogin("apple");
                if (record != "null") {
                    if (self) self->SwitchToMenu(record, id);
                    return;
                }
                HideOverlay();
                if (self) self->MoveIn(self->nameInputPanel);
            });
        });
    });
}

void UIController::UploadAppleData() {
    if (Blank(nameInpuField)) {
        Alert::Show("Check Input", "Name is required to continue", false);
        return;
    }
    if (!Global::zarvoUser) Global::zarvoUser = ZarvoUser{};
    Global::zarvoUser->Name = TextOf(nameInpuField);
    Global::zarvoUser->ZarvoCoin = 0;
    Global::zarvoUser->Email = email;
    Global::zarvoUser->UID = uid;
    Ref<UIController> self = this;
    ZarvoUser record = *Global::zarvoUser;
    api->PutData("user", uid, Json(record), appleIdToken, [self, record] {
        if (!self) return;
        if (self->nameText) self->nameText->text = record.Name;
        if (self->emailText) self->emailText->text = record.Email;
        if (self->zarvoCoinText) self->zarvoCoinText->text = CurrencyController::FormatTwoDigits(record.ZarvoCoin);
        self->CheckGameList(self->uid, self->appleIdToken, record);
        if (self->totalGameText)
            self->totalGameText->text =
                CurrencyController::FormatTwoDigits(static_cast<float>(Global::zarvoUser ? Global::zarvoUser->Games.size() : 0));
        self->ToMenu(self->uid);
    });
}

void UIController::CheckGameList(const std::string& uID, const std::string& idToken, ZarvoUser record) {
    for (const auto& g : record.Games) {
        if (g == config.gameName) {
            Debug::Log("Game Already Exists in the list");
            if (gamesText) gamesText->text = GamesText(record.Games);
            return;
        }
    }
    Debug::Log("Game list must update");
    record.Games.push_back(config.gameName);
    if (Global::zarvoUser && Global::zarvoUser->UID == record.UID) Global::zarvoUser->Games = record.Games;
    Ref<UIController> self = this;
    api->UpdateData("user", uID, idToken, record, [self, games = record.Games](const std::string&) {
        if (self && self->gamesText) self->gamesText->text = GamesText(games);
        Debug::Log("Game Data Updated");
    });
}

std::string UIController::GamesText(const std::vector<std::string>& games) {
    std::string out;
    for (size_t i = 0; i < games.size(); ++i) {
        if (i > 0) out += "\n";
        out += "\xEF\xBF\xBD " + games[i];
    }
    return out;
}

void UIController::ResetPassword() {
    ShowOverlay();
    api->SendPasswordReset(TextOf(passResetEmail), [] { HideOverlay(); });
}

void UIController::MoveIn(GameObject* panel) { UIExtension::DoHorizontalTransition(panel, 0, {}, 0.3f); }

void UIController::MoveOut(GameObject* panel) {
    // Out of sight it is switched off, so it neither catches taps nor shows in a screen dump.
    Ref<GameObject> p = panel;
    UIExtension::DoHorizontalTransition(panel, static_cast<float>(transitionValue), [p] {
        if (p) p->SetActive(false);
    }, 0.3f);
}

void UIController::LogOut() {
    PlayerPrefs::DeleteAll();
    APIHelper::LogOut();
}

void UIController::BeginAccount(const std::string& uid) {
    std::string last = PlayerPrefs::GetString(kSignedInUidKey);
    bool otherInMemory = Global::zarvoUser && !Global::zarvoUser->UID.empty() && Global::zarvoUser->UID != uid;
    if ((!last.empty() && last != uid) || otherInMemory) {
        Debug::Log("another account signs in: the player state starts clean");
        Global::ResetData();
        Global::zarvoUser = ZarvoUser{};
        Global::statistics = Statistics{};
        if (DataManager::self) DataManager::self->ResetBool();
        GlobalData::ResetGlobalData();
    }
    PlayerPrefs::SetString(kSignedInUidKey, uid);
}

void UIController::SwitchToMenu(const std::string& text, const std::string& verifiedUid) {
    if (text != "null") {
        try {
            Global::zarvoUser = JsonUtility::FromJson<ZarvoUser>(text);
        } catch (const std::exception& e) {
            Debug::LogError(std::string("the account record does not read: ") + e.what());
            HideOverlay();
            return;
        }
    }
    ToMenu(verifiedUid);
}

void UIController::ToMenu(const std::string& verifiedUid) {
    if (!Global::zarvoUser) Global::zarvoUser = ZarvoUser{};
    // The record may name any uid; the verified sign-in decides whose data this is.
    Global::zarvoUser->UID = verifiedUid;
    SceneManager::LoadScene(kMenuScene);
}

void updateNclear::UpdateAndClear() {
    PlayerPrefs::DeleteAll();
    // The old version's sign-in goes with its data: the next start offers the sign-in panels.
    APIHelper::ForgetTokens();
    PlayerPrefs::SetString(Application::version, "android");
    Resolution r = Screen::currentResolution();
    std::string stored = std::to_string(r.width) + "x" + std::to_string(r.height);
    PlayerPrefs::SetString("CurrentResolution", stored);
    Debug::Log("Cur: " + std::to_string(r.width) + " x " + std::to_string(r.height) + ", Set: " + stored);
    if (DataManager::self) DataManager::self->DeleteData();
    if (panel) panel->SetActive(false);
    Application::Quit();
}

void LoginRestrict::Start() {
    if (appleLogin) appleLogin->SetActive(Application::platform == RuntimePlatform::IPhonePlayer);
}

void Rotator::Update() {
    transform()->Rotate(Vector3(0, 0, -speed * Time::deltaTime));
}

}  // namespace game
