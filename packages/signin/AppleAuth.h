#pragma once
// Stand-in of the Apple sign-in plug-in: supported on the iPhone only; its callbacks wait until
// the game pumps the manager with Update, so they arrive on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace signin {

enum class AuthorizationErrorCode { Unknown = 1000, Canceled = 1001, InvalidResponse = 1002, NotHandled = 1003, Failed = 1004 };
std::string ToString(AuthorizationErrorCode code);

struct AppleError {
    AuthorizationErrorCode code = AuthorizationErrorCode::Unknown;
};

struct AppleIDCredential {
    std::vector<std::uint8_t> IdentityToken;
    std::string User;
};

enum LoginOptions { None = 0, IncludeEmail = 1, IncludeFullName = 2 };

struct AppleAuthLoginArgs {
    int Options = None;
    std::string Nonce;
    std::string State;
};

struct PayloadDeserializer {};

class AppleAuthManager {
public:
    static bool IsCurrentPlatformSupported();
    explicit AppleAuthManager(PayloadDeserializer deserializer) { (void)deserializer; }

    void LoginWithAppleId(const AppleAuthLoginArgs& args, std::function<void(const AppleIDCredential&)> success,
                          std::function<void(const AppleError&)> error);
    // Delivers the callbacks that are due.
    void Update();
    // The options of the last log-in (tests).
    int lastOptions = None;

private:
    // Shared with answers still on their way, which may outlive the manager.
    std::shared_ptr<std::vector<std::function<void()>>> pending_ = std::make_shared<std::vector<std::function<void()>>>();
};

}  // namespace signin
