#pragma once
// An in-process database service on a temp folder, with a fake token verifier: "token-<uid>"
// signs in as <uid>, anything else is a forged or expired token.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/cloud/Http.h"
#include "server/cloud/Settings.h"
#include "server/cloud/rtdb/RtdbService.h"
#include "tests/server/ServiceFixture.h"

namespace citybus::test {

using Reply = ServiceReply;

class RtdbFixture : public ServiceFixture<cloud::RtdbService> {
protected:
    void Configure(cloud::Settings& s) override {
        s.dataDir = dir.string();
        s.apiKey = "test-key";
        s.adminCredential = "admin-" + std::to_string(::getpid());
    }

    std::unique_ptr<cloud::RtdbService> MakeService() override {
        return std::make_unique<cloud::RtdbService>(
            settings, [](const std::string& token) -> std::shared_ptr<const cloud::AuthClaims> {
                if (token.rfind("token-", 0) != 0) return nullptr;
                const std::string uid = token.substr(6);
                return std::make_shared<const cloud::AuthClaims>(cloud::MakeAuthClaims(
                    uid, {{"sub", uid}, {"firebase", {{"sign_in_provider", "password"}}}}));
            });
    }

    // target: "/path.json?a=b&c=d" (query values unencoded)
    Reply Call(const std::string& method, const std::string& target, const std::string& body = "") {
        cloud::Request req;
        req.method = method;
        const auto q = target.find('?');
        req.path = target.substr(0, q);
        if (q != std::string::npos) {
            std::string rest = target.substr(q + 1);
            std::size_t start = 0;
            while (start <= rest.size()) {
                std::size_t end = rest.find('&', start);
                if (end == std::string::npos) end = rest.size();
                const std::string pair = rest.substr(start, end - start);
                const auto eq = pair.find('=');
                if (!pair.empty()) req.query.emplace(pair.substr(0, eq), eq == std::string::npos ? "" : pair.substr(eq + 1));
                start = end + 1;
            }
        }
        req.body = body;
        return Dispatch(req);
    }

    // As the admin credential, which the rules never see.
    Reply Admin(const std::string& method, const std::string& path, const std::string& body = "",
                const std::string& extraQuery = "") {
        return Call(method, path + "?auth=" + settings.adminCredential + extraQuery, body);
    }
    Reply As(const std::string& uid, const std::string& method, const std::string& path, const std::string& body = "",
             const std::string& extraQuery = "") {
        return Call(method, path + "?auth=token-" + uid + extraQuery, body);
    }

};

}  // namespace citybus::test
