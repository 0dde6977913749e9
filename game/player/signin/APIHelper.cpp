#include "game/player/signin/APIHelper.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "engine/Engine.h"
#include "game/player/BackendController.h"
#include "game/player/Global.h"
#include "game/shared/LoadingScreen.h"
#include "game/shared/Waiter.h"
#include "game/player/signin/Alert.h"
#include "game/player/signin/ReqErrorHelper.h"
#include "game/player/signin/UIController.h"
#include "packages/firebase/RestClient.h"
#include "packages/firebase/Url.h"

namespace game {

using engine::Debug;
using engine::Json;
using firebase::RestClient;
using firebase::RestRequest;
using firebase::RestResponse;

namespace {

void HideOverlay() {
    if (LoadingScreen::instance) LoadingScreen::instance->Hide();
}

std::string Trimmed(const std::string& s) {
    auto first = std::find_if_not(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
    auto last = std::find_if_not(s.rbegin(), s.rend(), [](unsigned char c) { return std::isspace(c); }).base();
    return first < last ? std::string(first, last) : std::string();
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Firebase sends the lifetime as a decimal text; citybus-cloud may send a number.
double Seconds(const Json& reply, const char* key) {
    auto it = reply.find(key);
    if (it == reply.end()) return 3600;
    try {
        if (it->is_number()) return it->get<double>();
        if (it->is_string()) return std::stod(it->get<std::string>());
    } catch (const std::exception&) {
    }
    return 3600;
}

std::string Field(const Json& reply, const char* key) {
    auto it = reply.find(key);
    if (it == reply.end() || !it->is_string()) throw std::runtime_error(std::string("the reply has no ") + key);
    return it->get<std::string>();
}

void LogFailure(const char* operation, const std::exception& e) {
    Debug::LogError(std::string(operation) + " failed: " + ReqErrorHelper::GetParsedError(e).second);
}

// Background refreshes of an older sign-in are dropped once a newer one is planned or the
// player has logged out.
int& RefreshGeneration() {
    static int generation = 0;
    return generation;
}

}  // namespace

APIHelper::APIHelper(std::string webAPI, std::string databaseURL) : config_(Config::FromSettings()) {
    WebAPI = std::move(webAPI);
    DatabaseURL = std::move(databaseURL);
}

APIHelper::APIHelper(const Config& config) : WebAPI(config.webAPI), DatabaseURL(config.authDatabaseURL), config_(config) {}

std::string APIHelper::IdentityUrl(const std::string& operation) const {
    return firebase::Url::WithQuery(config_.identityToolkitUrl + "/v1/accounts:" + operation, {{"key", WebAPI}});
}

std::string APIHelper::TokenUrl() const {
    return firebase::Url::WithQuery(config_.secureTokenUrl + "/v1/token", {{"key", WebAPI}});
}

std::string APIHelper::ProviderId(Provider provider) const {
    switch (provider) {
        case Provider::Google: return config_.googleProviderId;
        case Provider::Facebook: return config_.facebookProviderId;
        case Provider::Apple: return config_.appleProviderId;
    }
    return {};
}

std::string APIHelper::AccountUrl(const std::string& child, const std::string& identifier, const std::string& idToken,
                                  const char* operation) const {
    // The child may name a node below the root ("user/<uid>"); the identifier is one key.
    std::string path = child + "/" + identifier;
    bool legal = BackendController::IsValidKey(identifier);
    for (size_t start = 0; legal;) {
        size_t slash = child.find('/', start);
        legal = BackendController::IsValidKey(child.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (!legal) {
        Debug::LogError(std::string(operation) + " refused: \"" + path + "\" is no account-database path");
        return {};
    }
    // The root may carry a query of its own ("?ns=accounts"): the path goes before it.
    size_t q = DatabaseURL.find('?');
    std::string base = DatabaseURL.substr(0, q);
    std::string query = q == std::string::npos ? std::string() : DatabaseURL.substr(q);
    return firebase::Url::WithQuery(base + "/" + firebase::Url::EncodePath(path) + ".json" + query,
                                    {{"auth", idToken}});
}

void APIHelper::StoreReplyTokens(const Json& reply, const char* idKey, const char* refreshKey,
                                 const char* expiresKey) const {
    SaveRefreshToken(Field(reply, idKey), Field(reply, refreshKey), Seconds(reply, expiresKey));
}

void APIHelper::SaveRefreshToken(const std::string& idToken, const std::string& refreshToken,
                                 double expiresInSeconds) const {
    engine::SecureStore::Set("idToken", idToken);
    engine::SecureStore::Set("refreshToken", refreshToken);
    PlanRefresh(expiresInSeconds);
}

void APIHelper::PlanRefresh(double expiresInSeconds) const {
    int generation = ++RefreshGeneration();
    double wait = std::max(expiresInSeconds - kRefreshMargin, expiresInSeconds * 0.8);
    APIHelper self = *this;
    Waiter::Wait(static_cast<float>(wait), [self, generation] {
        if (generation != RefreshGeneration()) return;
        std::string refresh = engine::SecureStore::Get("refreshToken");
        if (refresh.empty()) return;
        RestRequest request{self.TokenUrl(), {}, {}, Json(Relogin{"refresh_token", refresh}).dump(), kTimeout};
        RestClient::Post(request)
            .Then([self, generation](const RestResponse& r) {
                if (generation != RefreshGeneration()) return;
                self.StoreReplyTokens(Json::parse(r.text), "id_token", "refresh_token", "expires_in");
            })
            .Catch([](const std::exception& e) { LogFailure("token refresh", e); });
    });
}

void APIHelper::AutoLogin(const std::string& refreshToken, TextAction responseTxt) const {
    RestRequest request{TokenUrl(), {}, {}, Json(Relogin{"refresh_token", refreshToken}).dump(), kTimeout};
    APIHelper self = *this;
    RestClient::Post(request)
        .Then([self, responseTxt](const RestResponse& r) {
            self.StoreReplyTokens(Json::parse(r.text), "id_token", "refresh_token", "expires_in");
            if (responseTxt) responseTxt(r.text);
        })
        .Catch([](const std::exception& e) {
            LogFailure("automatic sign-in", e);
            HideOverlay();
            Alert::Show("Login Failed", "Please login again to continue", false);
        });
}

void APIHelper::HandleEmailPassword(const std::string& email, const std::string& password, bool isSignUp,
                                    TextAction onSuccess) const {
    EmailPassRequest body{Lower(Trimmed(email)), password, true};
    RestRequest request{IdentityUrl(isSignUp ? "signUp" : "signInWithPassword"), {}, {}, Json(body).dump(), kTimeout};
    APIHelper self = *this;
    RestClient::Post(request)
        .Then([self, onSuccess](const RestResponse& r) {
            self.StoreReplyTokens(Json::parse(r.text), "idToken", "refreshToken", "expiresIn");
            if (onSuccess) onSuccess(r.text);
        })
        .Catch([](const std::exception& e) {
            LogFailure("e-mail sign-in", e);
            HideOverlay();
            Alert::Show("Error", ReqErrorHelper::GetParsedError(e).second, false);
        });
}

void APIHelper::LoginWithProvider(Provider provider, const std::string& token, TextAction data) const {
    ProviderRequest body;
    const std::string kind = provider == Provider::Facebook ? "access_token=" : "id_token=";
    body.postBody = kind + firebase::Url::Encode(token) + "&providerId=" + firebase::Url::Encode(ProviderId(provider));
    body.requestUri = config_.providerRedirectUri;
    RestRequest request{IdentityUrl("signInWithIdp"), {}, {}, Json(body).dump(), kTimeout};
    APIHelper self = *this;
    RestClient::Post(request)
        .Then([self, provider, data](const RestResponse& r) {
            Json reply = Json::parse(r.text);
            if (provider == Provider::Facebook && reply.contains("needConfirmation")) {
                if (UIController::instance) UIController::instance->WarnFacebookLogin();
                // The account exists under another sign-in: there are no tokens to go on with.
                if (!reply.contains("idToken")) return;
            }
            self.StoreReplyTokens(reply, "idToken", "refreshToken", "expiresIn");
            if (data) data(r.text);
        })
        .Catch([](const std::exception& e) {
            LogFailure("provider sign-in", e);
            Alert::Show("Error", ReqErrorHelper::GetParsedError(e).second, false);
            HideOverlay();
        });
}

void APIHelper::CheckEmailVerified(const std::string& tokenID, std::function<void(bool)> emailVerified) const {
    RestRequest request{IdentityUrl("update"), {}, {}, Json(UserAPIReq{tokenID}).dump(), kTimeout};
    RestClient::Post(request)
        .Then([emailVerified](const RestResponse& r) {
            Json reply = Json::parse(r.text);
            auto it = reply.find("emailVerified");
            std::string text = it == reply.end() ? "" : it->is_string() ? it->get<std::string>() : it->dump();
            if (emailVerified) emailVerified(Lower(text) == "true");
        })
        .Catch([](const std::exception& e) {
            LogFailure("e-mail verification check", e);
            HideOverlay();
            Alert::Show("Error Occuered!", "An unexpected error occured, try again later", false);
        });
}

void APIHelper::SendVerificationEmail(const std::string& token) const {
    RestRequest request{IdentityUrl("sendOobCode"), {}, {}, Json(EmailVerification{"VERIFY_EMAIL", token}).dump(),
                        kTimeout};
    RestClient::Post(request)
        .Then([](const RestResponse&) {
            Alert::Show("Verify Email", "A verification email has been sent to your email", true);
        })
        .Catch([](const std::exception& e) {
            LogFailure("verification mail", e);
            Alert::Show("Error Occuered!", "An unexpected error occured, try again later", false);
        });
}

void APIHelper::SendPasswordReset(const std::string& email, std::function<void()> onSuccess) const {
    RestRequest request{IdentityUrl("sendOobCode"), {}, {}, Json(PasswordReset{"PASSWORD_RESET", email}).dump(),
                        kTimeout};
    RestClient::Post(request)
        .Then([onSuccess](const RestResponse& r) {
            Json reply = Json::parse(r.text);
            Debug::Log("password reset mail for " + reply.value("email", std::string()));
            if (onSuccess) onSuccess();
            Alert::Show("Reset Password", "Password reset link was sent to your email", true);
        })
        .Catch([](const std::exception& e) {
            LogFailure("password reset mail", e);
            HideOverlay();
            Alert::Show("Error Occuered!", "An unexpected error occured, try again later", false);
        });
}

void APIHelper::GetData(const std::string& child, const std::string& identifier, const std::string& idToken,
                        TextAction userData) const {
    std::string url = AccountUrl(child, identifier, idToken, "account read");
    if (url.empty()) return;
    RestClient::Get(RestRequest{url, {}, {}, {}, kReadTimeout})
        .Then([userData](const RestResponse& r) {
            if (userData) userData(r.text.empty() ? "null" : r.text);
        })
        .Catch([](const std::exception& e) { LogFailure("account read", e); });
}

void APIHelper::PutData(const std::string& child, const std::string& identifier, const Json& data,
                        const std::string& idToken, std::function<void()> onSuccess) const {
    std::string url = AccountUrl(child, identifier, idToken, "account write");
    if (url.empty()) return;
    RestClient::Put(RestRequest{url, {}, {}, data.dump(), kTimeout})
        .Then([onSuccess](const RestResponse& r) {
            if (onSuccess) onSuccess();
            Debug::Log("account write " + std::to_string(r.statusCode));
        })
        .Catch([](const std::exception& e) { LogFailure("account write", e); });
}

void APIHelper::UpdateData(const std::string& child, const std::string& identifier, const std::string& idToken,
                           const ZarvoUser& data, TextAction updatedData) const {
    std::string url = AccountUrl(child, identifier, idToken, "account merge");
    if (url.empty()) return;
    RestClient::Patch(RestRequest{url, {}, {}, Json(data).dump(), kMergeTimeout})
        .Then([updatedData](const RestResponse& r) {
            if (updatedData) updatedData(r.text);
        })
        .Catch([](const std::exception& e) { LogFailure("account merge", e); });
}

void APIHelper::ForgetTokens() {
    ++RefreshGeneration();
    engine::SecureStore::Set("idToken", "");
    engine::SecureStore::Set("refreshToken", "");
}

void APIHelper::LogOut() {
    ForgetTokens();
    Global::ResetData();
    HideOverlay();
}

}  // namespace game
