#pragma once
// Stand-in of the Facebook SDK: initialisation with its callbacks, app activation and log-in
// with read permissions. Callbacks run on the main thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace signin {

struct AccessToken {
    std::string TokenString;
    std::vector<std::string> Permissions;
    static std::optional<AccessToken> CurrentAccessToken;  // the logged-in user's, if any
};

struct ILoginResult {
    std::string Error;
    bool Cancelled = false;
    std::optional<signin::AccessToken> AccessToken;
};

class FB {
public:
    static bool IsInitialized() { return initialized_; }
    static bool IsLoggedIn() { return AccessToken::CurrentAccessToken.has_value(); }
    // onHideUnity hears false when the game is hidden behind the SDK's screens, true when back.
    static void Init(std::function<void()> onInitComplete, std::function<void(bool isGameShown)> onHideUnity);
    static void ActivateApp() { ++activations_; }
    static int Activations() { return activations_; }
    static void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                         std::function<void(const ILoginResult&)> callback);
    // What the SDK does when its own screens cover the game or leave it.
    static void SetGameShown(bool shown);
    // Back to a fresh process (tests).
    static void Reset();

private:
    static inline bool initialized_ = false;
    static inline int activations_ = 0;
    static inline std::function<void(bool)> onHide_;
};

}  // namespace signin
