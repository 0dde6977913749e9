// The online race's rules that need no server: regions, the creation screen's counts and names,
// received pictures and chat lines, the bus a room names, the waiting screen and remote motion.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/media/Texture2D.h"
#include "game/multiplayer/ChatManager.h"
#include "game/multiplayer/RaceManager.h"
#include "game/multiplayer/Regions.h"
#include "game/multiplayer/RemoteBusMotion.h"
#include "game/multiplayer/RoomProperties.h"
#include "game/multiplayer/SkinPicture.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "packages/rooms/NetView.h"
#include "tests/support/EngineTest.h"

namespace citybus::test {
namespace {

using game::Regions;

class MultiplayerRulesTest : public EngineTest {};

TEST_F(MultiplayerRulesTest, RegionNamesAndCodesMatchTheServicesTable) {
    struct Case {
        const char* name;
        const char* code;
        Regions value;
    };
    for (const Case& c : {Case{"Asia", "asia", Regions::Asia}, Case{"Europe", "eu", Regions::Europe},
                          Case{"USAWest", "usw", Regions::USAWest}, Case{"RussiaEast", "rue", Regions::RussiaEast},
                          Case{"SouthKorea", "kr", Regions::SouthKorea}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(game::RegionFromName(c.name), c.value);
        EXPECT_EQ(game::RegionCode(c.value), c.code);
        EXPECT_EQ(game::RegionFromCode(c.code), c.value);
        EXPECT_EQ(game::RegionName(c.value), c.name);
    }
    EXPECT_FALSE(game::RegionFromName("europe")) << "case counts";
    EXPECT_FALSE(game::RegionFromName("Tesolund")) << "the menu maps it to Asia itself";
    EXPECT_FALSE(game::RegionFromCode("eu/x"));
}

TEST_F(MultiplayerRulesTest, ThePlayerCountWrapsForHoldersAndStaysAtTwoForOthers) {
    auto* go = engine::GameObject::Create("Creation");
    auto* rp = go->AddComponent<game::RoomProperties>();
    auto* warn = engine::GameObject::Create("Warn");
    warn->SetActive(false);
    rp->noSeasonPassWarnPopup = warn;
    game::Global::hasSeasonPass = false;
    rp->ManagePlayerCount(true);
    EXPECT_EQ(rp->playerCount, 2);
    EXPECT_TRUE(warn->activeSelf());
    game::Global::hasSeasonPass = true;
    rp->ManagePlayerCount(false);
    EXPECT_EQ(rp->playerCount, 10) << "down from 2 wraps to 10";
    rp->ManagePlayerCount(true);
    EXPECT_EQ(rp->playerCount, 2) << "up from 10 wraps to 2";
    rp->ManagePlayerCount(true);
    EXPECT_EQ(rp->playerCount, 3);
    game::Global::hasSeasonPass = false;
}

TEST_F(MultiplayerRulesTest, AFreshRoomNameFollowsTheTestingOrTheDatePattern) {
    game::GlobalData::isTesting = true;
    const std::string test = game::RoomProperties::FreshName();
    EXPECT_EQ(test.rfind("TEST_", 0), 0u);
    const int n = std::stoi(test.substr(5));
    EXPECT_GE(n, 10);
    EXPECT_LE(n, 99);
    game::GlobalData::isTesting = false;
    const std::string name = game::RoomProperties::FreshName();
    ASSERT_EQ(name.rfind("ORVA", 0), 0u);
    EXPECT_GE(name.size(), 9u);
    EXPECT_LE(name.size(), 10u);
    EXPECT_EQ(name.find_first_not_of("0123456789", 4), std::string::npos);
}

std::vector<std::uint8_t> PngHeader(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return b;
}

TEST_F(MultiplayerRulesTest, AReceivedPictureIsBoundedBeforeItIsDecoded) {
    engine::Texture2D t(16, 8);
    t.Apply();
    const auto good = t.EncodeToJPG(75);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool accepted;
    };
    for (const Case& c : {Case{"a small picture", good, true},
                          Case{"nothing", {}, false},
                          Case{"no picture at all", {'h', 'e', 'l', 'l', 'o'}, false},
                          Case{"a header claiming too many pixels", PngHeader(20000, 20000), false},
                          Case{"a header too wide", PngHeader(8192, 4), false},
                          Case{"more bytes than allowed", std::vector<std::uint8_t>(game::SkinPicture::kMaxBytes + 1, 0xff), false}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(game::SkinPicture::Check(c.bytes).empty(), c.accepted) << game::SkinPicture::Check(c.bytes);
        auto decoded = game::SkinPicture::Decode(c.bytes, "player 2");
        EXPECT_EQ(decoded != nullptr, c.accepted);
    }
    auto decoded = game::SkinPicture::Decode(good, "player 2");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 16);
    EXPECT_EQ(decoded->height(), 8);
    engine::Debug::Clear();
    EXPECT_FALSE(game::SkinPicture::Decode(PngHeader(20000, 20000), "player 7"));
    EXPECT_TRUE(engine::Debug::Contains("Refused the bus picture of player 7")) << "a refusal is logged";
}

TEST_F(MultiplayerRulesTest, AChatLineIsOneLineOfBoundedPlainText) {
    struct Case {
        std::string in, out;
    };
    const std::string longest(game::ChatManager::kMaxMessageChars, 'x');
    for (const Case& c : {Case{"hello", "hello"}, Case{"two\nlines\r", "two lines "}, Case{longest + "yz", longest},
                          Case{"<color=red>hi</color>", "<color=red>hi</color>"}, Case{"\xff\xfe", ""}}) {
        EXPECT_EQ(game::ChatManager::Clean(c.in), c.out) << c.in;
    }
    // Cut by characters, not bytes: a two-byte letter counts once.
    const std::string accented = "\xc3\xa9" + std::string(200, 'e');
    EXPECT_EQ(game::ChatManager::Clean(accented).size(), static_cast<size_t>(game::ChatManager::kMaxMessageChars) + 1);
}

TEST_F(MultiplayerRulesTest, ABusTheCatalogueLacksFallsBackToTheFirstNormalBusAndIsLogged) {
    std::vector<game::Bus> list(3);
    list[0].busID = "bus1";
    list[1].busID = "bus2";
    list[2].busID = "pack1";
    EXPECT_EQ(game::RaceManager::IndexOf(list, "pack1"), 2);
    engine::Debug::Clear();
    EXPECT_EQ(game::RaceManager::IndexOf(list, "bus99"), 0);
    EXPECT_TRUE(engine::Debug::Contains("bus99"));
}

TEST_F(MultiplayerRulesTest, ARemoteBusEasesTowardItsStreamedPoseInsteadOfJumping) {
    auto* go = engine::GameObject::Create("Remote");
    auto* view = go->AddComponent<rooms::NetView>();
    auto* motion = go->AddComponent<game::RemoteBusMotion>();
    motion->view = view;
    view->hasRemotePose = true;
    view->remotePosition = {0, 0, 0};
    view->remoteVelocity = {10, 0, 0};
    engine::MainLoop::Step();
    EXPECT_NEAR(go->transform()->position().x, 0.f, 0.5f) << "the first pose places it";
    // A new pose 2 m ahead: the bus moves toward it over several frames, never past the carried pose.
    view->remotePosition = {2, 0, 0};
    std::vector<float> xs;
    for (int i = 0; i < 90; ++i) {
        engine::MainLoop::Step();
        xs.push_back(go->transform()->position().x);
    }
    EXPECT_LT(xs.front(), 1.5f) << "no jump to the new pose";
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i] + 1e-4f, xs[i - 1]) << "it moves on, not back";
    EXPECT_NEAR(xs.back(), 2.f + 10.f * motion->maxExtrapolation, 0.6f) << "carried on at the sender's pace, then held";
    // Far off (a respawn): it jumps.
    view->remotePosition = {500, 0, 0};
    view->remoteVelocity = {};
    engine::MainLoop::Step();
    EXPECT_NEAR(go->transform()->position().x, 500.f, 0.01f);
}

}  // namespace
}  // namespace citybus::test
