#pragma once
// The provider sign-ins: each SDK's log-in, then the provider's token exchanged at the identity
// service (APIHelper::LoginWithProvider), whose reply goes to the caller's action.
#include <functional>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "game/player/signin/APIHelper.h"
#include "game/player/signin/Config.h"
#include "packages/signin/AppleAuth.h"
#include "packages/signin/Facebook.h"

namespace game {

class Authentication {
public:
    using TextAction = APIHelper::TextAction;

    Authentication(Config config, APIHelper api);

    Config config;
    APIHelper api;

    void FacebookLogin();
    void AuthCallback(const signin::ILoginResult& result);
    void GoogleLogin(TextAction data);
    void AppleLogin(TextAction data);
};

// The Apple plug-in's manager on the "Login" scene, pumped each frame so its callbacks arrive on
// the main thread. Absent where the plug-in does not support the platform.
class AuthApple : public engine::MonoBehaviour {
public:
    static inline engine::Ref<AuthApple> instance;
    std::unique_ptr<signin::AppleAuthManager> appleAuthManager;

    void Awake() override;
    void Start() override;
    void Update() override;
    void SignIn(std::function<void(std::optional<signin::AppleIDCredential>)> appleIDCredentials);
};

}  // namespace game
