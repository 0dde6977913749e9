#pragma once
// The client of the identity service and of the account database. Every request is sent once,
// with its own time-out, and continues on the main thread with its success or failure step.
//
// The tokens of a successful sign-in or refresh are stored (secure storage "idToken",
// "refreshToken") before the reply is handed on, so a later step that fails cannot lose the
// only valid refresh token; the ID token is refreshed in the background before it expires.
// Tokens, keys and passwords never reach a log line. Account-database identifiers that the
// database would refuse as keys fail the request before anything is sent.
#include <functional>
#include <string>

#include "engine/core/Json.h"
#include "game/player/ZarvoUser.h"
#include "game/player/signin/Config.h"

namespace game {

enum class Provider { Google = 0, Facebook = 1, Apple = 2 };

struct Relogin {
    std::string grant_type;
    std::string refresh_token;
};
CITYBUS_JSON_FIELDS(Relogin, grant_type, refresh_token)
struct EmailPassRequest {
    std::string email;
    std::string password;
    bool returnSecureToken = true;
};
CITYBUS_JSON_FIELDS(EmailPassRequest, email, password, returnSecureToken)
struct ProviderRequest {
    std::string postBody;
    std::string requestUri;
    bool returnIdpCredential = true;
    bool returnSecureToken = true;
};
CITYBUS_JSON_FIELDS(ProviderRequest, postBody, requestUri, returnIdpCredential, returnSecureToken)
struct UserAPIReq {
    std::string idToken;
};
CITYBUS_JSON_FIELDS(UserAPIReq, idToken)
struct EmailVerification {
    std::string requestType;
    std::string idToken;
};
CITYBUS_JSON_FIELDS(EmailVerification, requestType, idToken)
struct PasswordReset {
    std::string requestType;
    std::string email;
};
CITYBUS_JSON_FIELDS(PasswordReset, requestType, email)
struct EmailReq {
    std::string uid;
    bool emailVerified = true;
};
CITYBUS_JSON_FIELDS(EmailReq, uid, emailVerified)

class APIHelper {
public:
    using TextAction = std::function<void(const std::string&)>;

    APIHelper(std::string webAPI, std::string databaseURL);
    // Hosts and provider ids from `config`, the key and database root too.
    explicit APIHelper(const Config& config);

    std::string WebAPI;
    std::string DatabaseURL;

    static constexpr double kTimeout = 10;
    static constexpr double kReadTimeout = 20;
    // A merge is as safe to wait for as any other write.
    static constexpr double kMergeTimeout = kTimeout;

    void AutoLogin(const std::string& refreshToken, TextAction responseTxt) const;
    void HandleEmailPassword(const std::string& email, const std::string& password, bool isSignUp,
                             TextAction onSuccess) const;
    void LoginWithProvider(Provider provider, const std::string& token, TextAction data) const;
    void CheckEmailVerified(const std::string& tokenID, std::function<void(bool)> emailVerified) const;
    void SendVerificationEmail(const std::string& token) const;
    void SendPasswordReset(const std::string& email, std::function<void()> onSuccess = {}) const;

    void GetData(const std::string& child, const std::string& identifier, const std::string& idToken,
                 TextAction userData) const;
    void PutData(const std::string& child, const std::string& identifier, const engine::Json& data,
                 const std::string& idToken, std::function<void()> onSuccess = {}) const;
    void UpdateData(const std::string& child, const std::string& identifier, const std::string& idToken,
                    const ZarvoUser& data, TextAction updatedData) const;

    // Stores both tokens and plans the next background refresh.
    void SaveRefreshToken(const std::string& idToken, const std::string& refreshToken,
                          double expiresInSeconds = 3600) const;
    // Blank tokens, the player state and local cache reset, the overlay hidden. Needs no scene.
    static void LogOut();
    // Blank tokens and no background refresh planned.
    static void ForgetTokens();

    // Seconds before the ID token's end at which the background refresh runs.
    static constexpr double kRefreshMargin = 300;

private:
    std::string IdentityUrl(const std::string& operation) const;
    std::string TokenUrl() const;
    std::string ProviderId(Provider provider) const;
    // The account database address of child/identifier, or empty (logged) when refused.
    std::string AccountUrl(const std::string& child, const std::string& identifier, const std::string& idToken,
                           const char* operation) const;
    void StoreReplyTokens(const engine::Json& reply, const char* idKey, const char* refreshKey,
                          const char* expiresKey) const;
    void PlanRefresh(double expiresInSeconds) const;

    Config config_;
};

}  // namespace game
