#include "packages/signin/Facebook.h"

#include "engine/core/MainLoop.h"
#include "packages/signin/SignInScript.h"

namespace signin {

std::optional<AccessToken> AccessToken::CurrentAccessToken;

void FB::Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideUnity) {
    initialized_ = true;
    onHide_ = std::move(onHideUnity);
    if (onInitComplete) engine::MainLoop::Post(std::move(onInitComplete));
}

void FB::SetGameShown(bool shown) {
    if (onHide_) onHide_(shown);
}

void FB::Reset() {
    initialized_ = false;
    activations_ = 0;
    onHide_ = nullptr;
    AccessToken::CurrentAccessToken.reset();
}

void FB::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const ILoginResult&)> callback) {
    Scripted s = SignInScript::Get("facebook");
    auto finish = [callback](ILoginResult result) {
        engine::MainLoop::Post([callback, result] {
            if (callback) callback(result);
        });
    };
    if (!initialized_) {
        finish(ILoginResult{"the SDK is not initialised", false, std::nullopt});
    } else if (s.outcome == Outcome::Cancel) {
        finish(ILoginResult{{}, true, std::nullopt});
    } else if (s.outcome == Outcome::Fail) {
        finish(ILoginResult{s.message, false, std::nullopt});
    } else {
        SignInScript::FetchToken("facebook.com", s.identity,
                                 [callback, permissions](std::optional<std::string> token, std::string error) {
                                     ILoginResult result;
                                     if (token) {
                                         AccessToken::CurrentAccessToken = AccessToken{*token, permissions};
                                         result.AccessToken = AccessToken::CurrentAccessToken;
                                     } else {
                                         result.Error = error;
                                     }
                                     if (callback) callback(result);
                                 });
    }
}

}  // namespace signin
