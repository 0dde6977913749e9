#pragma once
// What the provider sign-in stand-ins do when the player signs in: on this machine no Google,
// Facebook or Apple account exists, so each sign-in's outcome is scripted (by a test or the
// input script's `provider` command). A sign-in that is "done" gets its identity token from
// the local identity provider (citybus-cloud's POST /provider/token), so the provider secret
// never lives in the game.
#include <functional>
#include <optional>
#include <string>

namespace signin {

enum class Outcome { Done, Cancel, Fail };

struct Scripted {
    Outcome outcome = Outcome::Fail;
    std::string identity;  // Done: the local identity to sign in as
    std::string message = "no provider account on this machine";  // Fail
};

class SignInScript {
public:
    // provider: "google", "facebook" or "apple". Holds for every later sign-in until changed.
    static void Set(const std::string& provider, Scripted scripted);
    static Scripted Get(const std::string& provider);
    static void Clear();

    // The local identity provider's token address (".../provider/token").
    static inline std::string tokenEndpoint;

    // The identity token for `identity` at `providerId` ("google.com", ...): `done` with the
    // token, or with none and the reason. Completes on the main thread.
    static void FetchToken(const std::string& providerId, const std::string& identity,
                           std::function<void(std::optional<std::string> token, std::string error)> done);
};

}  // namespace signin
