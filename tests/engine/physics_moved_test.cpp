// The world is pushed into Bullet from what changed since the last push; a transform written by
// game code between two steps, on the collider's object or on any object above it, must reach
// the next query and the next step as surely as before.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

float Ahead() {
    RaycastHit hit;
    return Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.f) ? hit.distance : -1.f;
}

// root > mid > wall, the wall's unit box 10 m ahead of the ray; `other` stands 20 m ahead.
struct Static {
    Transform* root;
    Transform* mid;
    Transform* wall;
    Transform* other;
};

// container > car (a body) > hull (its unit box), the hull 10 m ahead of the ray.
struct Moving {
    Transform* container;
    Transform* car;
    Transform* hull;
    Rigidbody* body;
};

struct StaticCase {
    std::string name;
    std::function<void(Static&)> move;
    float ahead;
};

struct MovingCase {
    std::string name;
    std::function<void(Moving&)> move;
    float ahead;
};

void PrintTo(const StaticCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const MovingCase& c, std::ostream* os) { *os << c.name; }

class PhysicsMoved : public citybus::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        MainLoop::frameDelta = 0.02f;
    }
};

class StaticMoved : public PhysicsMoved, public ::testing::WithParamInterface<std::tuple<StaticCase, bool>> {};
class BodyMoved : public PhysicsMoved, public ::testing::WithParamInterface<std::tuple<MovingCase, bool>> {};

TEST_P(StaticMoved, TheNextQueryAndStepSeeIt) {
    const auto& [c, stepFirst] = GetParam();
    Static s;
    s.root = GameObject::Create("root")->transform();
    s.mid = GameObject::Create("mid", s.root)->transform();
    GameObject* wall = GameObject::Create("wall", s.mid);
    wall->transform()->set_localPosition({0, 0, 10});
    wall->AddComponent<BoxCollider>();
    s.wall = wall->transform();
    s.other = GameObject::Create("other")->transform();
    s.other->set_position({0, 0, 20});
    MainLoop::Step(1);
    ASSERT_NEAR(Ahead(), 9.5f, 1e-3f);
    c.move(s);
    if (stepFirst) MainLoop::Step(1);
    EXPECT_NEAR(Ahead(), c.ahead, 1e-3f);
    MainLoop::Step(1);
    EXPECT_NEAR(Ahead(), c.ahead, 1e-3f) << "after a step";
}

INSTANTIATE_TEST_SUITE_P(
    Physics, StaticMoved,
    ::testing::Combine(
        ::testing::Values(
            StaticCase{"ItsOwnPosition", [](Static& s) { s.wall->set_position({0, 0, 4}); }, 3.5f},
            StaticCase{"ItsLocalPosition", [](Static& s) { s.wall->set_localPosition({0, 0, 7}); }, 6.5f},
            StaticCase{"ItsParent", [](Static& s) { s.mid->set_localPosition({0, 0, -4}); }, 5.5f},
            StaticCase{"ItsRoot", [](Static& s) { s.root->set_position({0, 0, 2}); }, 11.5f},
            StaticCase{"ItsRootsTurn",
                       [](Static& s) { s.root->set_localEulerAngles({0, 180, 0}); s.root->set_position({0, 0, 30}); },
                       19.5f},
            StaticCase{"ItsRootsScale", [](Static& s) { s.root->set_localScale({1, 1, 0.5f}); }, 4.75f},
            StaticCase{"ANewParent", [](Static& s) { s.wall->SetParent(s.other, false); }, 29.5f}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::get<0>(info.param).name + (std::get<1>(info.param) ? "ThenAStep" : "ThenAQuery");
    });

TEST_P(BodyMoved, TheNextQueryAndStepSeeIt) {
    const auto& [c, stepFirst] = GetParam();
    Moving m;
    m.container = GameObject::Create("container")->transform();
    GameObject* car = GameObject::Create("car", m.container);
    car->transform()->set_localPosition({0, 0, 10});
    auto* rb = car->AddComponent<Rigidbody>();
    rb->useGravity = false;
    m.car = car->transform();
    m.body = rb;
    GameObject* hull = GameObject::Create("hull", m.car);
    hull->AddComponent<BoxCollider>();
    m.hull = hull->transform();
    MainLoop::Step(1);
    ASSERT_NEAR(Ahead(), 9.5f, 1e-3f);
    c.move(m);
    // A step that missed the move would write the body's old pose back into its transform.
    if (stepFirst) MainLoop::Step(1);
    EXPECT_NEAR(Ahead(), c.ahead, 1e-3f);
    MainLoop::Step(1);
    EXPECT_NEAR(Ahead(), c.ahead, 1e-3f) << "after a step";
}

INSTANTIATE_TEST_SUITE_P(
    Physics, BodyMoved,
    ::testing::Combine(
        ::testing::Values(MovingCase{"ItsOwnPosition", [](Moving& m) { m.car->set_position({0, 0, 6}); }, 5.5f},
                          MovingCase{"ItsContainer", [](Moving& m) { m.container->set_position({0, 0, -3}); }, 6.5f},
                          MovingCase{"ItsChildCollider", [](Moving& m) { m.hull->set_localPosition({0, 0, -2}); }, 7.5f},
                          MovingCase{"MovePosition", [](Moving& m) { m.body->MovePosition({0, 0, 6}); }, 5.5f},
                          MovingCase{"ItsOwnPositionAndItsChildCollider",
                                     [](Moving& m) {
                                         m.car->set_position({0, 0, 6});
                                         m.hull->set_localPosition({0, 0, -2});
                                     },
                                     3.5f},
                          // The hull's place on the body is kept through the body's own moves,
                          // so it is set off the body's centre and seen there once first.
                          MovingCase{"ItsTurnWithTheHullOffCentre",
                                     [](Moving& m) {
                                         m.hull->set_localPosition({0, 0, -2});
                                         MainLoop::Step(1);
                                         m.car->set_localEulerAngles({0, 180, 0});
                                     },
                                     11.5f},
                          MovingCase{"ItsScale", [](Moving& m) { m.car->set_localScale({1, 1, 3}); }, 8.5f},
                          MovingCase{"ItsScaleWithTheHullOffCentre",
                                     [](Moving& m) {
                                         m.hull->set_localPosition({0, 0, -2});
                                         MainLoop::Step(1);
                                         m.car->set_localScale({1, 1, 2});
                                     },
                                     5.f}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::get<0>(info.param).name + (std::get<1>(info.param) ? "ThenAStep" : "ThenAQuery");
    });

}  // namespace
