#pragma once
// The "Login" scene's hub: the clear panel of a new version, automatic sign-in with the stored
// refresh token, e-mail sign-up (with a verification mail) and sign-in, password reset, the
// Google, Facebook and Apple sign-ins, the account record and its game list, and the hand-over
// to "Menu".
//
// The signed-in account's key is always the uid of the identity service's verified reply,
// never one read back from a record. A sign-in as another account than the last one starts
// from clean player state.
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/player/ZarvoUser.h"
#include "game/player/signin/APIHelper.h"
#include "game/player/signin/Authentication.h"
#include "game/player/signin/Config.h"

namespace game {

class UIController : public engine::MonoBehaviour {
public:
    static inline engine::Ref<UIController> instance;

    int transitionValue = 2000;
    Config config;
    bool isTesting = false;
    engine::Ref<engine::InputField> regEmail, regName, regPass;
    engine::Ref<engine::InputField> loginEmail, loginPass;
    engine::Ref<engine::InputField> passResetEmail;
    engine::Ref<engine::Text> nameText, emailText, zarvoCoinText, totalGameText, gamesText;
    engine::Ref<engine::GameObject> confirmPanel, zarvoProfile, warningPanel, nameInputPanel;
    engine::Ref<engine::InputField> nameInpuField;
    engine::Ref<engine::GameObject> emailPass, apple, google, facebook;
    engine::Ref<engine::GameObject> clearPanel;

    std::unique_ptr<APIHelper> api;
    std::unique_ptr<Authentication> auth;
    std::string email, uid, appleIdToken;

    void Awake() override;

    // Buttons.
    void SignUp();
    void Login();
    void AppleLogin();
    void GoogleLogin();
    void FacebookLogin();
    void UploadAppleData();
    void ResetPassword();
    void MoveIn(engine::GameObject* panel);
    void MoveOut(engine::GameObject* panel);

    void WarnFacebookLogin();
    void HandleFacebookLogin(const std::string& data);
    // Works without a "Login" scene: the menu's log-out calls it while the menu is loaded.
    static void LogOut();

    void TryAutoLogin();
    void OnSignUp(const std::string& reply);
    void OnLogin(const std::string& reply);
    void CommonLogin(const std::string& reply, const std::string& provider);
    void CheckGameList(const std::string& uID, const std::string& idToken, ZarvoUser record);
    // `verifiedUid` is the uid of the identity reply that signed the player in.
    void SwitchToMenu(const std::string& text, const std::string& verifiedUid);

    // The game list as the profile panel shows it: U+FFFD, a blank and the name, one a line.
    static std::string GamesText(const std::vector<std::string>& games);
    // Clears what an earlier account left in memory and in the cache when `uid` is another one.
    static void BeginAccount(const std::string& uid);

private:
    void ToMenu(const std::string& verifiedUid);
};

// The clear panel's button: this version's one-time clear of the device's old data.
class updateNclear : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> panel;  // hidden after the clear (the version gate's use)
    void UpdateAndClear();
};

// Shows the Apple button only on the iPhone.
class LoginRestrict : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> appleLogin;
    void Start() override;
};

// A spinning image.
class Rotator : public engine::MonoBehaviour {
public:
    float speed = 180.f;  // degrees per second, clockwise
    void Update() override;
};

}  // namespace game
