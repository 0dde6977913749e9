#pragma once
// The ad object as a scene sets it up (facade and wrapper on one kept object), the scripted ad
// network, a collector for the analytics it sends, and a seasonal-events manager that counts.
#include <chrono>
#include <filesystem>
#include <thread>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "game/GameSettings.h"
#include "game/ads/AdManager.h"
#include "game/ads/FullScreenAdHold.h"
#include "game/ads/house/Root.h"
#include "game/driving/TimeScaleOwner.h"
#include "game/menu/SeasonalEventsManager.h"
#include "game/player/BackendController.h"
#include "packages/ads/AdNetwork.h"
#include "tests/support/TestServer.h"
#include "tests/game/player_support.h"

namespace citybus::test {

inline constexpr const char* kRewardUnit = "unit-reward";
inline constexpr const char* kSkinUnit = "unit-skin";
inline constexpr const char* kFuelUnit = "unit-fuel";
inline constexpr const char* kInterstitialUnit = "unit-interstitial";

class CountingEvents : public game::SeasonalEventsManager {
public:
    void IncreaseWatchAdsCount() override { ++count; }
    int count = 0;
};

inline std::string RepoClip(const std::string& name) { return std::string(CITYBUS_REPO_DATA_DIR) + "/ads/" + name; }

class AdsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetPlayerState();
        game::GameSettings::Reload();
        ads::AdNetwork::Reset();
        ads::AdNetwork::UseScript();
        game::FullScreenAdHold::Reset();
        game::TimeScaleOwner::ReleaseAll();
        collector = std::make_unique<test::LoopbackHttpServer>(
            [](const test::HttpExchange&) { return test::ServerReply{204, ""}; });
        game::GameSettings::Set("analyticsEndpointUrl", collector->base() + "/mp/collect");
        game::GameSettings::Set("gameDatabaseUrl", "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()));
        game::GameSettings::Set("houseAdVideoUrl", "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/files/none.mp4");
        engine::GameObject::Create("BackendController")->AddComponent<game::BackendController>();
    }
    void TearDown() override {
        ads::AdNetwork::Reset();
        game::FullScreenAdHold::Reset();
        game::TimeScaleOwner::ReleaseAll();
        game::GameSettings::Reload();
        EngineTest::TearDown();
        collector.reset();
    }

    // The kept ad object; frames run until the network has initialised and the first loads ended.
    game::AdManager* StartAds(bool withEvents = true) {
        if (withEvents) events = engine::GameObject::Create("Events")->AddComponent<CountingEvents>();
        engine::GameObject* go = engine::GameObject::Create("Ads");
        manager = go->AddComponent<game::AdManager>();
        wrapper = go->AddComponent<game::GoogleAdManager>();
        wrapper->androidRewardID = kRewardUnit;
        wrapper->androidSkinRewardID = kSkinUnit;
        wrapper->androidFuelRewardID = kFuelUnit;
        wrapper->androidInterstitialID = kInterstitialUnit;
        wrapper->iosRewardID = "ios-reward";
        wrapper->iosSkinRewardID = "ios-skin";
        wrapper->iosFuelRewardID = "ios-fuel";
        wrapper->iosInterstitialD = "ios-interstitial";
        engine::MainLoop::Step(10);
        return manager;
    }

    // The house-ad controller on its own, initialised and its overlay built.
    game::houseads::Root* StartHouse() {
        game::houseads::Root* root = game::houseads::Root::Self();
        root->Initialize();
        engine::MainLoop::Step(8);
        return root;
    }

    game::houseads::View* HouseView() { return game::houseads::Root::self ? game::houseads::Root::self->view.get() : nullptr; }

    // Puts a playable video in the first rewarded or interstitial house slot.
    void SeedHouseVideo(const std::string& slotFile) {
        std::filesystem::copy_file(RepoClip("house_promo.mp4"),
                                   std::filesystem::path(engine::Application::persistentDataPath()) / slotFile,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // "ad_failed" events with this value that reached the collector. Waits on the wall clock
    // without stepping frames (the posts travel on the request worker), so no game or ad timer moves.
    int AdFailedEvents(const std::string& value, int expected) {
        auto count = [&] {
            int n = 0;
            for (const auto& r : collector->Requests())
                if (r.body.find("\"ad_failed\"") != std::string::npos &&
                    r.body.find("\"value\": \"" + value + "\"") != std::string::npos)
                    ++n;
            return n;
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (count() < expected && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return count();
    }

    std::unique_ptr<test::LoopbackHttpServer> collector;
    CountingEvents* events = nullptr;
    game::AdManager* manager = nullptr;
    game::GoogleAdManager* wrapper = nullptr;
};

}  // namespace citybus::test
