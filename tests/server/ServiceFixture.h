#pragma once
// One in-process citybus-cloud service on a fresh temp data folder, driven through its router as
// the HTTP front would. A fixture names the service, sets its settings in Configure and builds
// it in MakeService.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "server/cloud/Http.h"
#include "server/cloud/Settings.h"

namespace citybus::test {

struct ServiceReply {
    int status = 0;
    std::string contentType;
    std::string body;
    nlohmann::json Json() const { return nlohmann::json::parse(body); }
    // The error text of either shape the services answer with: {"error": "..."} or
    // {"error": {"message": "..."}}; empty when there is none.
    std::string Error() const {
        auto j = nlohmann::json::parse(body, nullptr, false);
        if (!j.is_object() || !j.contains("error")) return "";
        const auto& e = j["error"];
        if (e.is_string()) return e.get<std::string>();
        return e.is_object() ? e.value("message", "") : "";
    }
};

template <class Service>
class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "cloud-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        settings.dataDir = (dir / "data").string();
        Configure(settings);
        Open();
    }

    void TearDown() override {
        service.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    virtual void Configure(cloud::Settings&) {}
    virtual std::unique_ptr<Service> MakeService() = 0;

    // A fresh service over the same data folder, as after a restart.
    void Open() {
        service.reset();
        service = MakeService();
        router = cloud::Router();
        service->Register(router);
    }

    ServiceReply Dispatch(cloud::Request req) {
        auto res = router.Dispatch(req);
        if (!res) return {404, "", ""};
        return {res->status, res->contentType, res->body};
    }

    std::filesystem::path dir;
    cloud::Settings settings;
    std::unique_ptr<Service> service;
    cloud::Router router;
};

}  // namespace citybus::test
