#include "packages/signin/AppleAuth.h"

#include <memory>

#include "engine/core/Application.h"
#include "packages/signin/SignInScript.h"

namespace signin {

std::string ToString(AuthorizationErrorCode code) {
    switch (code) {
        case AuthorizationErrorCode::Canceled: return "Canceled";
        case AuthorizationErrorCode::InvalidResponse: return "InvalidResponse";
        case AuthorizationErrorCode::NotHandled: return "NotHandled";
        case AuthorizationErrorCode::Failed: return "Failed";
        case AuthorizationErrorCode::Unknown: break;
    }
    return "Unknown";
}

bool AppleAuthManager::IsCurrentPlatformSupported() {
    return engine::Application::platform == engine::RuntimePlatform::IPhonePlayer;
}

void AppleAuthManager::LoginWithAppleId(const AppleAuthLoginArgs& args,
                                        std::function<void(const AppleIDCredential&)> success,
                                        std::function<void(const AppleError&)> error) {
    lastOptions = args.Options;
    Scripted s = SignInScript::Get("apple");
    if (s.outcome != Outcome::Done) {
        AppleError e{s.outcome == Outcome::Cancel ? AuthorizationErrorCode::Canceled : AuthorizationErrorCode::Failed};
        pending_->push_back([error, e] {
            if (error) error(e);
        });
        return;
    }
    SignInScript::FetchToken("apple.com", s.identity,
                             [pending = pending_, success, error, identity = s.identity](std::optional<std::string> token, std::string) {
                                 if (token) {
                                     AppleIDCredential c{{token->begin(), token->end()}, identity};
                                     pending->push_back([success, c] {
                                         if (success) success(c);
                                     });
                                 } else {
                                     pending->push_back([error] {
                                         if (error) error(AppleError{AuthorizationErrorCode::Failed});
                                     });
                                 }
                             });
}

void AppleAuthManager::Update() {
    auto due = std::move(*pending_);
    pending_->clear();
    for (auto& f : due) f();
}

}  // namespace signin
