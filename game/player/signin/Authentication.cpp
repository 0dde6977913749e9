#include "game/player/signin/Authentication.h"

#include "game/player/signin/Alert.h"
#include "game/player/signin/UIController.h"
#include "game/shared/LoadingScreen.h"
#include "packages/signin/GoogleSignIn.h"

namespace game {

using engine::Debug;

namespace {

void HideOverlay() {
    if (LoadingScreen::instance) LoadingScreen::instance->Hide();
}

}  // namespace

Authentication::Authentication(Config c, APIHelper a) : config(std::move(c)), api(std::move(a)) {
    if (signin::FB::IsInitialized()) {
        signin::FB::ActivateApp();
        return;
    }
    signin::FB::Init(
        [] {
            if (signin::FB::IsInitialized()) signin::FB::ActivateApp();
            else Debug::Log("Failed to Initialize the Facebook SDK");
        },
        [](bool isGameShown) { engine::Time::timeScale = isGameShown ? 1.f : 0.f; });
}

void Authentication::FacebookLogin() {
    // A copy: the log-in may end after the scene that asked for it is gone.
    signin::FB::LogInWithReadPermissions({"public_profile", "email"},
                                         [self = *this](const signin::ILoginResult& result) mutable {
                                             self.AuthCallback(result);
                                         });
}

void Authentication::AuthCallback(const signin::ILoginResult&) {
    if (signin::FB::IsLoggedIn()) {
        api.LoginWithProvider(Provider::Facebook, signin::AccessToken::CurrentAccessToken->TokenString,
                              [](const std::string& reply) {
                                  if (UIController::instance) UIController::instance->HandleFacebookLogin(reply);
                              });
    } else {
        HideOverlay();
        Debug::Log("User cancelled login");
    }
}

void Authentication::GoogleLogin(TextAction data) {
    if (!signin::GoogleSignIn::Configuration) {
        signin::GoogleSignInConfiguration c;
        c.RequestIdToken = true;
        c.WebClientId = config.webClientId;
        c.RequestAuthCode = true;
        c.AdditionalScopes = {"email", "profile"};
        signin::GoogleSignIn::Configuration = c;
    }
    APIHelper helper = api;
    auto task = signin::GoogleSignIn::DefaultInstance().SignIn();
    task->ContinueWith([helper, data](const signin::Task<signin::GoogleSignInUser>& done) {
        // The SDK finishes on a thread of its own; the rest runs on the main thread.
        auto status = done.Status();
        std::string message = done.ExceptionMessage();
        std::string token = done.Result().IdToken;
        engine::MainLoop::Post([helper, data, status, message, token] {
            if (status == signin::TaskStatus::Canceled) {
                Debug::LogError("Cancelled");
                HideOverlay();
            } else if (status == signin::TaskStatus::Faulted) {
                Debug::LogError(message);
                HideOverlay();
            } else {
                helper.LoginWithProvider(Provider::Google, token, data);
            }
        });
    });
}

void Authentication::AppleLogin(TextAction data) {
    // A sign-in that never starts, is cancelled or fails gives the sign-in panels back.
    if (!AuthApple::instance) return HideOverlay();
    APIHelper helper = api;
    AuthApple::instance->SignIn([helper, data](std::optional<signin::AppleIDCredential> credential) {
        if (!credential) return HideOverlay();
        std::string token(credential->IdentityToken.begin(), credential->IdentityToken.end());
        helper.LoginWithProvider(Provider::Apple, token, data);
    });
}

void AuthApple::Awake() {
    if (instance && instance.get() != this) {
        Object::Destroy(this);
        return;
    }
    instance = this;
}

void AuthApple::Start() {
    if (signin::AppleAuthManager::IsCurrentPlatformSupported())
        appleAuthManager = std::make_unique<signin::AppleAuthManager>(signin::PayloadDeserializer{});
}

void AuthApple::Update() {
    if (appleAuthManager) appleAuthManager->Update();
}

void AuthApple::SignIn(std::function<void(std::optional<signin::AppleIDCredential>)> appleIDCredentials) {
    if (!appleAuthManager) {
        if (appleIDCredentials) appleIDCredentials(std::nullopt);
        return;
    }
    signin::AppleAuthLoginArgs args{signin::IncludeEmail | signin::IncludeFullName, {}, {}};
    appleAuthManager->LoginWithAppleId(
        args,
        [appleIDCredentials](const signin::AppleIDCredential& c) {
            if (appleIDCredentials) appleIDCredentials(c);
        },
        [appleIDCredentials](const signin::AppleError& e) {
            if (appleIDCredentials) appleIDCredentials(std::nullopt);
            Alert::Show(signin::ToString(e.code), "Something went wrong", false);
        });
}

}  // namespace game
