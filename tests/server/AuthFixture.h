/*
 * Gives the identity service tests short calls for signing up, signing in, refreshing and provider
 * sign-in, all sent as requests through Dispatch without a socket. The named helpers build a JSON
 * or form body and pass it down through Post or Call to Send, so a test can enter at the level
 * where it wants to bend the request. Configure puts the same key, admin credential and provider
 * secret into the service's settings that the helpers use by default. Outbox and LastCode read the
 * mail the service would have sent, and the SQL helpers reach into its accounts file.
 */
#pragma once
// An in-process identity service on a temp data folder, driven through the router as the HTTP front would.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "server/cloud/Http.h"
#include "server/cloud/Settings.h"
#include "server/cloud/auth/AuthService.h"
#include "server/cloud/auth/Base64Url.h"
#include "server/cloud/auth/ProviderToken.h"
#include "tests/server/ServiceFixture.h"

namespace citybus::test {

using nlohmann::json;

using Reply = test::ServiceReply;

// Whole seconds since the epoch, the unit in which ProviderToken gives its issue and expiry times.
inline long long Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class AuthFixture : public test::ServiceFixture<cloud::AuthService> {
protected:
    static constexpr const char* kKey = "test-api-key";
    static constexpr const char* kAdmin = "test-admin-credential";
    static constexpr const char* kProviderSecret = "test-provider-secret";

    void Configure(cloud::Settings& s) override {
        s.projectId = "citybus-test";
        s.apiKey = kKey;
        s.adminCredential = kAdmin;
        s.providerSecret = kProviderSecret;
    }
    std::unique_ptr<cloud::AuthService> MakeService() override { return std::make_unique<cloud::AuthService>(settings); }

    Reply Send(cloud::Request req) { return Dispatch(std::move(req)); }

    // The body is taken as raw text, so a test can send broken JSON or another content type. An
    // empty key leaves the parameter out altogether, which is a different request from one with a
    // wrong key.
    Reply Call(const std::string& path, const std::string& body, const std::string& key = kKey,
               const std::string& contentType = "application/json") {
        cloud::Request req;
        req.method = "POST";
        req.path = path;
        if (!key.empty()) req.query.emplace("key", key);
        req.headers["content-type"] = contentType;
        req.headers["host"] = "127.0.0.1:9000";
        req.body = body;
        req.remoteAddr = "127.0.0.1";
        return Send(std::move(req));
    }

    // The operation follows a colon in the path: "signUp" is posted to /v1/accounts:signUp.
    Reply Post(const std::string& op, const json& body, const std::string& key = kKey) {
        return Call("/v1/accounts:" + op, body.dump(), key);
    }

    // No API key is added here; a caller passes the query it needs, as Outbox does with its admin
    // credential.
    Reply Get(const std::string& path, std::multimap<std::string, std::string> query = {}) {
        cloud::Request req;
        req.method = "GET";
        req.path = path;
        req.query = std::move(query);
        req.remoteAddr = "127.0.0.1";
        return Send(std::move(req));
    }

    // Shares its default password with SignIn, so SignUp(x) followed by SignIn(x) uses matching
    // credentials.
    Reply SignUp(const std::string& email, const std::string& password = "secret-pass") {
        return Post("signUp", {{"email", email}, {"password", password}, {"returnSecureToken", true}});
    }

    Reply SignIn(const std::string& email, const std::string& password = "secret-pass") {
        return Post("signInWithPassword", {{"email", email}, {"password", password}, {"returnSecureToken", true}});
    }

    // This call takes a form body instead of JSON. The token is put in without escaping, so it
    // must hold no character that has a meaning in a form, such as & or +.
    Reply Refresh(const std::string& refreshToken) {
        return Call("/v1/token", "grant_type=refresh_token&refresh_token=" + refreshToken, kKey,
                    "application/x-www-form-urlencoded");
    }

    // The provider's data is itself a form string carried inside the JSON, and the caller writes
    // it in full.
    Reply Idp(const std::string& postBody) {
        return Post("signInWithIdp", {{"postBody", postBody},
                                      {"requestUri", "http://localhost"},
                                      {"returnIdpCredential", true},
                                      {"returnSecureToken", true}});
    }

    // Signed with the secret the service was configured with and valid for 600 seconds from now. A
    // test that needs a foreign signature or an expired token has to mint its own.
    std::string ProviderToken(const std::string& providerId, const std::string& sub, const std::string& email,
                              const std::string& name = "Test Driver") {
        return cloud::MintProviderToken(kProviderSecret, providerId, sub, email, name, Now(), Now() + 600);
    }

    json Outbox() { return Get("/admin/outbox", {{"auth", kAdmin}}).Json(); }

    // The newest mail code sent to an address.
    std::string LastCode(const std::string& email, const std::string& requestType) {
        // The loop runs to the end, so the last match wins: with two mails to one address the
        // second code is returned. That makes it the newest as long as the outbox lists the oldest
        // first. With no match the result is empty.
        std::string code;
        for (const auto& e : Outbox())
            if (e["email"] == email && e["requestType"] == requestType) code = e["oobCode"];
        return code;
    }

    // Direct SQL on the accounts file, for states a test cannot wait for (expired codes, ...).
    void Sql(const std::string& statement) {
        sqlite3* db = nullptr;
        // A failed assertion here leaves only this helper, and the calling test runs on with the
        // failure recorded.
        ASSERT_EQ(sqlite3_open((std::filesystem::path(settings.dataDir) / "auth.sqlite").c_str(), &db), SQLITE_OK);
        // The service may hold a lock on the same file, so the statement waits up to five seconds
        // for it.
        sqlite3_busy_timeout(db, 5000);
        EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    // One number read from the accounts file.
    long long SqlNumber(const std::string& query) {
        sqlite3* db = nullptr;
        // Stays -1 when the file does not open, the query does not compile or no row comes back,
        // so a count of 0 can be told from a failed read.
        long long value = -1;
        if (sqlite3_open((std::filesystem::path(settings.dataDir) / "auth.sqlite").c_str(), &db) == SQLITE_OK) {
            sqlite3_stmt* q = nullptr;
            if (sqlite3_prepare_v2(db, query.c_str(), -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
                value = sqlite3_column_int64(q, 0);
            // The statement must be released before the connection can close; a null one, left by
            // a failed prepare, is accepted.
            sqlite3_finalize(q);
        }
        sqlite3_close(db);
        return value;
    }
};

}  // namespace citybus::test
