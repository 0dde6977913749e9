// The ferry across the harbour of a route scene: its countdown, the crossing with the vehicles on
// board held, the arrival, the call from a landing, and the race side's two remote calls.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/FerryGhat.h"
#include "game/driving/FerryManager.h"
#include "game/driving/InfoView.h"
#include "packages/vehicle/Vehicle.h"
#include "tests/scenes/drive_fixture.h"

using namespace engine;
using namespace game;

namespace {

class Ferry : public citybus::test::DriveTest {
protected:
    void Begin() {
        PlayerPrefs::SetString("bs", "bus1");
        Select(3, 0);  // from Quellport Harbour: its ferry waits at the pier straight ahead
        SceneManager::LoadScene(GlobalData::SELECTED_MOTHER_SCENE_NAME);
        ASSERT_TRUE(MainLoop::RunUntil([] { return vehicle::VehicleManager::activePlayerVehicle() != nullptr; }, 30));
        MainLoop::RunFor(1.0);
        ferry = FindObjectOfType<FerryManager>(false);
        ASSERT_NE(ferry, nullptr);
        bus = vehicle::VehicleManager::activePlayerVehicle();
        dockA = ferry->pointA->position();
        dockB = ferry->pointB->position();
        if (InfoView::instance) InfoView::instance->infoText->text = "";
    }
    // The bus set down on the deck, engine on and under the driver's control, as after a drive.
    void Board(vehicle::Vehicle* v, float along = 0.f) {
        v->transform()->set_position(ferry->transform()->position() + Vector3(0.f, 1.f, along));
        v->transform()->set_rotation(Quaternion::identity());
        v->Rigid()->set_velocity(Vector3());
        v->canControl = true;
        v->StartEngine();
    }
    std::string Message() const { return InfoView::instance->infoText->text; }
    // The messages shown while `seconds` pass, each once, in order.
    std::vector<std::string> MessagesFor(double seconds) {
        std::vector<std::string> seen;
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            MainLoop::Step();
            if (seen.empty() || seen.back() != Message()) seen.push_back(Message());
        }
        seen.erase(std::remove(seen.begin(), seen.end(), std::string()), seen.end());
        return seen;
    }

    FerryManager* ferry = nullptr;
    vehicle::Vehicle* bus = nullptr;
    Vector3 dockA, dockB;
};

TEST_F(Ferry, AloneTheFirstBusOnBoardStartsATenSecondCountdownAndIsCarriedAcross) {
    Begin();
    Board(bus);
    std::vector<std::string> shown = MessagesFor(9.5);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), "Ferry leaves in 00:10");
    EXPECT_EQ(shown.back(), "Ferry leaves in 00:01");
    EXPECT_EQ(shown.size(), 10u);
    EXPECT_TRUE(ferry->hasEnteredFirstBus);
    EXPECT_FALSE(ferry->isMoving);
    EXPECT_EQ(bus->transform()->parent(), ferry->transform());
    MainLoop::RunFor(1.0);
    ASSERT_TRUE(ferry->isMoving) << "departed 10 s after boarding";
    EXPECT_FALSE(bus->engineRunning());
    EXPECT_FALSE(bus->canControl);
    EXPECT_EQ(bus->Rigid()->constraints, RigidbodyConstraints::FreezePosition);
    // Half way in time it is half way there; a quarter in, the ease has not yet made a quarter.
    const float crossing = Vector3::Distance(dockA, dockB) / ferry->speed;
    MainLoop::RunFor(crossing / 4);
    EXPECT_LT(Vector3::Distance(ferry->transform()->position(), dockA), Vector3::Distance(dockA, dockB) / 4);
    EXPECT_GT(ferry->transform()->position().z, dockA.z + 1.f);
    EXPECT_NEAR(bus->transform()->position().z, ferry->transform()->position().z, 1.5f) << "the bus goes with it";
    MainLoop::RunFor(crossing * 3 / 4 + 0.5);
    EXPECT_FALSE(ferry->isMoving);
    EXPECT_LT(Vector3::Distance(ferry->transform()->position(), dockB), 0.01f);
    EXPECT_TRUE(bus->engineRunning());
    EXPECT_TRUE(bus->canControl);
    EXPECT_EQ(bus->Rigid()->constraints, RigidbodyConstraints::None);
    EXPECT_FALSE(ferry->hasEnteredFirstBus);
    EXPECT_NEAR(bus->transform()->position().z, dockB.z, 12.f) << "still on the deck";
}

// Departure stops every engine and arrival starts every one, whatever each was doing before.
TEST_F(Ferry, DepartureStopsAndArrivalStartsEachEngineWhateverItsStateBefore) {
    Begin();
    Board(bus);
    MainLoop::RunFor(1.0);
    for (bool runningBefore : {true, false}) {
        SCOPED_TRACE(runningBefore);
        if (runningBefore)
            bus->StartEngine();
        else
            bus->KillEngine();
        ferry->KillEngine(true);
        EXPECT_FALSE(bus->engineRunning());
        EXPECT_TRUE(ferry->isMoving);
        ferry->KillEngine(true);
        EXPECT_FALSE(bus->engineRunning()) << "a second departure call leaves it off";
        ferry->KillEngine(false);
        EXPECT_TRUE(bus->engineRunning());
        EXPECT_FALSE(ferry->isMoving);
    }
}

// While a bus rests on the deck a new countdown is not started over the running one.
TEST_F(Ferry, ABusRestingOnTheDeckKeepsTheRunningCountdown) {
    Begin();
    Board(bus, -5.f);
    MainLoop::RunFor(4.0);
    EXPECT_EQ(Message(), "Ferry leaves in 00:07");
    EXPECT_TRUE(ferry->fuse);
    ferry->StartTimer(FerryManager::kAloneSeconds);
    MainLoop::RunFor(1.0);
    EXPECT_EQ(Message(), "Ferry leaves in 00:06");
    MainLoop::RunFor(6.5);
    EXPECT_TRUE(ferry->isMoving);
}

// A bus of several colliders drives off: it is let go once, and nothing else is touched.
TEST_F(Ferry, ABusOfSeveralCollidersDrivesOffAndIsLetGoOnce) {
    Begin();
    GameObject* bumper = GameObject::Create("Bumper", bus->transform());
    bumper->layer = 8;
    bumper->AddComponent<BoxCollider>()->size = {2.4f, 0.8f, 0.6f};
    bumper->transform()->set_localPosition({0.f, 0.6f, 6.f});
    Board(bus);
    MainLoop::RunFor(1.0);
    ASSERT_EQ(ferry->parkedVehicles.size(), 1u) << "one bus, one place on board";
    // Off the deck back onto the pier.
    bus->transform()->set_position(dockA - Vector3(0.f, -1.f, 25.f));
    MainLoop::RunFor(1.0);
    EXPECT_TRUE(ferry->parkedVehicles.empty());
    EXPECT_EQ(bus->transform()->parent(), nullptr);
    EXPECT_FALSE(ferry->targetedVehicle);
    EXPECT_FALSE(ferry->fuse);
}

TEST_F(Ferry, PayingAtALandingWhileTheFerryCrossesShowsTheMessageButDoesNotCallIt) {
    Begin();
    Board(bus);
    MainLoop::RunFor(11.0);
    ASSERT_TRUE(ferry->isMoving);
    FerryGhat* far = nullptr;
    for (FerryGhat* g : FindObjectsOfType<FerryGhat>(false))
        if (g->pointA && Vector3::Distance(g->pointA->position(), dockB) < 0.01f) far = g;
    ASSERT_NE(far, nullptr);
    // Called from the far landing while under way: dropped.
    far->CheckFerryAvailbility();
    EXPECT_EQ(ferry->pointA->position(), dockA);
    MainLoop::RunFor(1.2);
    EXPECT_EQ(Message(), "Ferry is coming, Please wait.");
    MainLoop::RunFor(40.0);
    EXPECT_LT(Vector3::Distance(ferry->transform()->position(), dockB), 0.01f);
}

TEST_F(Ferry, AnEmptyFerryCalledToALandingComesOverWithoutHoldingAnything) {
    Begin();
    FerryGhat* far = nullptr;
    for (FerryGhat* g : FindObjectsOfType<FerryGhat>(false))
        if (g->pointA && Vector3::Distance(g->pointA->position(), dockB) < 0.01f) far = g;
    ASSERT_NE(far, nullptr);
    far->CheckFerryAvailbility();
    EXPECT_FALSE(ferry->isMoving) << "an approach without vehicles is no crossing";
    EXPECT_EQ(ferry->pointA->position(), dockB);
    EXPECT_EQ(ferry->pointB->position(), dockA);
    MainLoop::RunFor(Vector3::Distance(dockA, dockB) / ferry->speed + 1.0);
    EXPECT_LT(Vector3::Distance(ferry->transform()->position(), dockB), 0.01f);
    EXPECT_FALSE(bus->engineRunning()) << "the arrival starts only what is on board, not the bus ashore";
}

// In a race the boarding and the time left go to the room; every player runs them.
TEST_F(Ferry, InARaceTheBoardingAndTheCountdownGoThroughTheRoom) {
    Begin();
    GlobalData::GAME_MODE_TYPE = GameMode::Multiplayer;
    std::vector<std::pair<std::string, std::vector<std::string>>> sent;
    ferry->roomCall = [&](const std::string& method, const std::vector<std::string>& args) {
        sent.emplace_back(method, args);
        if (method == "HasEnteredBus") ferry->HasEnteredBus();
        if (method == "UpdateTimerUIRPC") ferry->UpdateTimerUIRPC(args.at(0));
    };
    Board(bus);
    MainLoop::RunFor(0.5);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().first, "HasEnteredBus");
    EXPECT_TRUE(sent.front().second.empty());
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[1].first, "UpdateTimerUIRPC");
    EXPECT_EQ(sent[1].second, std::vector<std::string>{"00:30"});
    EXPECT_EQ(Message(), "Ferry leaves in 00:30");
    MainLoop::RunFor(29.0);
    EXPECT_EQ(sent.back().second, std::vector<std::string>{"00:01"});
    EXPECT_FALSE(ferry->isMoving);
    MainLoop::RunFor(1.0);
    EXPECT_TRUE(ferry->isMoving);
    GlobalData::GAME_MODE_TYPE = GameMode::Career;
}

}  // namespace
