/*
 * Checks how rigid bodies move, collide and report back to game objects, by building small scenes
 * and stepping the main loop. With the frame delta set in SetUp, each frame is one physics step of
 * 0.02 s, so 50 frames make one second and the expected positions can be worked out by hand.
 * Scenes are put together from a static ground and unit crates; motion comes back through the
 * transform, and contacts arrive as collision callbacks on the body's object. The last test
 * reaches below the engine layer and adds an action to the Bullet world itself.
 */
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

// Keeps copies of the enter and exit events so that they can be examined after the step that
// raised them; stays are merely counted because they recur while a contact lasts.
struct CollisionLog : MonoBehaviour {
    std::vector<Collision> enters, exits;
    int stays = 0;
    void OnCollisionEnter(const Collision& c) override { enters.push_back(c); }
    void OnCollisionStay(const Collision&) override { ++stays; }
    void OnCollisionExit(const Collision& c) override { exits.push_back(c); }
};

class PhysicsBody : public citybus::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        MainLoop::frameDelta = 0.02f;  // one physics step per frame
    }
    // Has no Rigidbody, so it is static. The box is 1 high and centred at y = -0.5, which puts its
    // top face at y = 0; resting heights in these tests are measured from there.
    static BoxCollider* Ground() {
        GameObject* g = GameObject::Create("ground");
        g->transform()->set_position({0, -0.5f, 0});
        auto* box = g->AddComponent<BoxCollider>();
        box->size = {20, 1, 20};
        return box;
    }
    // A crate has edges of length 1, so one at rest on the ground has its centre at y = 0.5.
    static Rigidbody* Crate(Vector3 at) {
        GameObject* go = GameObject::Create("crate");
        go->transform()->set_position(at);
        go->AddComponent<BoxCollider>();
        return go->AddComponent<Rigidbody>();
    }
};

TEST_F(PhysicsBody, DynamicBoxFallsAndSettlesOnStaticBox) {
    BoxCollider* ground = Ground();
    Rigidbody* rb = Crate({0, 3, 0});
    auto* log = rb->gameObject()->AddComponent<CollisionLog>();
    // 25 steps of 0.02 s are half a second. With g near 9.8 the box drops about 1.2 to 1.3 and
    // moves at about 4.9 downwards, so y lands near 1.7.
    MainLoop::Step(25);
    float y = rb->transform()->position().y;
    EXPECT_LT(y, 2.f) << "gravity pulls it down";
    EXPECT_GT(y, 1.5f) << "about g t^2 / 2 after half a second";
    EXPECT_LT(rb->velocity().y, -4.f);
    MainLoop::RunFor(3.0);
    Vector3 p = rb->transform()->position();
    EXPECT_NEAR(p.y, 0.5f, 0.03f) << "rests on the ground's top face";
    EXPECT_NEAR(p.x, 0.f, 1e-3f);
    EXPECT_NEAR(p.z, 0.f, 1e-3f);
    EXPECT_LT(rb->velocity().magnitude(), 0.05f);

    ASSERT_EQ(log->enters.size(), 1u) << "resting contact is one continuous collision";
    const Collision& hit = log->enters[0];
    EXPECT_EQ(hit.collider, ground);
    EXPECT_EQ(hit.gameObject, ground->gameObject());
    EXPECT_EQ(hit.rigidbody, nullptr);
    // The box falls 2.5 before it touches, which gives a speed of about sqrt(2 * 9.8 * 2.5) = 7.
    // The sign is positive because the value is the other object's motion as seen from this body.
    EXPECT_GT(hit.relativeVelocity.y, 5.f) << "the ground comes up at the falling box";
    ASSERT_GT(hit.contactCount(), 0);
    EXPECT_GT(hit.GetContact(0).normal.y, 0.99f) << "points from the ground to the box";
    EXPECT_NEAR(hit.GetContact(0).point.y, 0.f, 0.15f) << "at the ground's face, give or take one step's fall";
    EXPECT_LE(hit.GetContact(0).separation, 0.01f);
    EXPECT_EQ(hit.GetContact(0).otherCollider, ground);
    // The fall takes about 36 steps, 25 of them already done, so roughly 139 of the 150 steps in
    // RunFor(3.0) are left for the resting contact.
    EXPECT_GT(log->stays, 100);
    EXPECT_TRUE(log->exits.empty());

    // Moving the transform directly breaks the contact without any physical motion; the exit still
    // has to be raised, and it carries no contact points.
    rb->transform()->set_position({0, 5, 0});  // lifted away by game code
    MainLoop::Step(2);
    ASSERT_EQ(log->exits.size(), 1u);
    EXPECT_EQ(log->exits[0].collider, ground);
    EXPECT_EQ(log->exits[0].contactCount(), 0);
}

TEST_F(PhysicsBody, ChildCollidersShapeTheirParentsBody) {
    Ground();
    GameObject* root = GameObject::Create("cart");
    root->transform()->set_position({0, 4, 0});
    // The root has a body but no collider of its own. Its shape comes from the two wheels added
    // afterwards, so the body has to take in children that arrive late.
    auto* rb = root->AddComponent<Rigidbody>();
    for (float x : {-1.f, 1.f}) {
        GameObject* wheel = GameObject::Create("wheel", root->transform());
        wheel->transform()->set_localPosition({x, 0, 0});
        wheel->AddComponent<SphereCollider>()->radius = 0.5f;
    }
    auto* log = root->AddComponent<CollisionLog>();
    MainLoop::RunFor(3.0);
    EXPECT_NEAR(root->transform()->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(root->transform()->GetChild(0)->position().x, -1.f, 0.02f) << "children ride along";
    EXPECT_EQ(log->enters.size(), 2u) << "one collision per wheel, told to the body's object";
    EXPECT_EQ(rb->velocity().magnitude() < 0.05f, true);
}

// The three flags are the expected outcome for a body pushed along x and z, pulled down by gravity
// and spun about z.
struct ConstraintCase {
    const char* name;
    RigidbodyConstraints constraints;
    bool xMoves, yMoves, rotates;
};

class PhysicsConstraints : public PhysicsBody, public ::testing::WithParamInterface<ConstraintCase> {};

TEST_P(PhysicsConstraints, FrozenAxesStayPut) {
    const ConstraintCase& c = GetParam();
    Rigidbody* rb = Crate({0, 10, 0});
    rb->constraints = c.constraints;
    // Without this, drag would slow the spin that the rotation check measures.
    rb->angularDrag = 0;
    MainLoop::Step();
    rb->set_velocity({3, 0, 2});
    rb->set_angularVelocity({0, 0, 4});
    // 20 steps are 0.4 s: free axes move about 1.2 in x, 0.8 in z and 0.8 down, and the spin of 4
    // rad/s turns about 92 degrees. The limits of 0.5 and 5 degrees thus separate moving from
    // frozen with room to spare.
    MainLoop::Step(20);
    Vector3 p = rb->transform()->position();
    EXPECT_EQ(std::fabs(p.x) > 0.5f, c.xMoves) << p.x;
    EXPECT_EQ(std::fabs(p.y - 10.f) > 0.5f, c.yMoves) << p.y;
    EXPECT_GT(std::fabs(p.z), 0.5f) << "z is never frozen here";
    EXPECT_EQ(Quaternion::Angle(rb->transform()->rotation(), Quaternion::identity()) > 5.f, c.rotates);
    if (!c.xMoves) {
        EXPECT_EQ(rb->velocity().x, 0.f);
    }
}

// FreezeRotationZ alone is expected to stop the turning because the test spins the crate about z
// and no other axis. The names become part of the test names, so they must be unique and stick to
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, PhysicsConstraints,
    ::testing::Values(ConstraintCase{"None", RigidbodyConstraints::None, true, true, true},
                      ConstraintCase{"FreezeX", RigidbodyConstraints::FreezePositionX, false, true, true},
                      ConstraintCase{"FreezeY", RigidbodyConstraints::FreezePositionY, true, false, true},
                      ConstraintCase{"FreezeRotation", RigidbodyConstraints::FreezeRotation, true, true, false},
                      ConstraintCase{"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ, true, true, false},
                      ConstraintCase{"FreezeAllButZ",
                                     RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionY |
                                         RigidbodyConstraints::FreezeRotation,
                                     false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsBody, TimeScaleZeroFreezesBodies) {
    Rigidbody* rb = Crate({0, 10, 0});
    rb->set_velocity({2, 0, 0});
    MainLoop::Step(5);
    Vector3 before = rb->transform()->position();
    Time::timeScale = 0.f;
    MainLoop::Step(30);
    // Compared exactly: at time scale 0 the 30 frames must not move the body by even a rounding
    // error. The checks after the restart show that it still falls and drifts.
    EXPECT_EQ(rb->transform()->position(), before);
    Time::timeScale = 1.f;
    MainLoop::Step(5);
    EXPECT_GT(rb->transform()->position().x, before.x);
    EXPECT_LT(rb->transform()->position().y, before.y);
}

TEST_F(PhysicsBody, KinematicFollowsItsTransformAndPushesDynamicBodies) {
    Ground();
    Rigidbody* crate = Crate({0, 0.5f, 0});
    GameObject* pusher = GameObject::Create("pusher");
    pusher->transform()->set_position({-3, 0.5f, 0});
    pusher->AddComponent<BoxCollider>();
    auto* kin = pusher->AddComponent<Rigidbody>();
    kin->isKinematic = true;
    for (int i = 0; i < 100; ++i) {
        // Each target builds on the position reached so far, so a move that was not carried out in
        // full would add up. 100 moves of 0.05 lead from x = -3 to 2, and 0.05 per 0.02 s is the
        // velocity of 2.5 checked below. The pusher's front face ends at 2.5, so the crate's
        // centre must lie beyond that.
        kin->MovePosition(pusher->transform()->position() + Vector3{0.05f, 0, 0});
        MainLoop::Step();
    }
    EXPECT_NEAR(pusher->transform()->position().x, 2.f, 1e-3f) << "kinematic bodies go where they are told";
    EXPECT_NEAR(pusher->transform()->position().y, 0.5f, 1e-4f) << "and ignore gravity";
    EXPECT_NEAR(kin->velocity().x, 2.5f, 0.05f) << "its velocity comes from its moves";
    EXPECT_GT(crate->transform()->position().x, 2.5f) << "the crate was shoved ahead";
}

TEST_F(PhysicsBody, SwitchingKinematicOnHoldsTheBodyAndOffReleasesIt) {
    Rigidbody* rb = Crate({0, 10, 0});
    MainLoop::Step(10);
    rb->isKinematic = true;
    float held = rb->transform()->position().y;
    MainLoop::Step(20);
    EXPECT_EQ(rb->transform()->position().y, held);
    rb->isKinematic = false;
    // Clears the velocity so that the drop measured next starts from rest: 0.4 s of gravity gives
    // about 0.8, more than the 0.5 asked for.
    rb->set_velocity({});
    MainLoop::Step(20);
    EXPECT_LT(rb->transform()->position().y, held - 0.5f);
}

TEST_F(PhysicsBody, SleepingBodyWaitsForWakeUp) {
    Rigidbody* rb = Crate({0, 10, 0});
    MainLoop::Step();
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    MainLoop::Step(20);
    // The tolerance of 0.01 covers the single step before Sleep, which lowers the crate by about
    // 0.004.
    EXPECT_NEAR(rb->transform()->position().y, 10.f, 0.01f);
    rb->WakeUp();
    MainLoop::Step(20);
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_LT(rb->transform()->position().y, 9.5f);
}

TEST_F(PhysicsBody, ForcesAndGravitySwitch) {
    Rigidbody* rb = Crate({0, 10, 0});
    rb->useGravity = false;
    rb->AddForce({0, 0, 10}, ForceMode::VelocityChange);
    // A velocity change shows at once, before a step has run.
    EXPECT_EQ(rb->velocity(), (Vector3{0, 0, 10}));
    MainLoop::Step(50);  // one second
    EXPECT_NEAR(rb->transform()->position().z, 10.f, 0.05f);
    EXPECT_NEAR(rb->transform()->position().y, 10.f, 1e-4f);
    rb->mass = 2.f;
    rb->set_velocity({});
    // The force is added again in each frame because it acts for one step. 4 / 2 kg * 0.02 s adds
    // 0.04 per step, and 50 steps make 2.
    for (int i = 0; i < 50; ++i) {
        rb->AddForce({4, 0, 0});  // 2 m/s^2 on 2 kg
        MainLoop::Step();
    }
    EXPECT_NEAR(rb->velocity().x, 2.f, 0.01f);
}

TEST_F(PhysicsBody, WorldScaleAppliesToShapes) {
    Ground();
    GameObject* go = GameObject::Create("ball");
    go->transform()->set_position({0, 5, 0});
    go->transform()->set_localScale({2, 2, 2});
    go->AddComponent<SphereCollider>()->radius = 0.5f;
    go->AddComponent<Rigidbody>();
    MainLoop::RunFor(3.0);
    EXPECT_NEAR(go->transform()->position().y, 1.f, 0.03f) << "a unit-radius ball after scaling";
    Bounds b = go->GetComponent<SphereCollider>()->bounds();
    EXPECT_NEAR(b.extents.x, 1.f, 1e-4f);

    GameObject* plank = GameObject::Create("plank");
    plank->transform()->set_eulerAngles({0, 90, 0});
    plank->transform()->set_localScale({1, 1, 3});
    auto* box = plank->AddComponent<BoxCollider>();
    box->size = {1, 2, 2};
    box->center = {0, 0, 1};
    // No step has run since the plank was set up, so the bounds must come from the current
    // transform. Size z 2 times scale 3 is 6, half of it 3, turned onto x; the centre's z of 1
    // becomes 3 in the same way.
    Bounds pb = box->bounds();
    EXPECT_NEAR(pb.extents.x, 3.f, 1e-4f) << "the scaled z axis turned onto x";
    EXPECT_NEAR(pb.extents.y, 1.f, 1e-4f);
    EXPECT_NEAR(pb.extents.z, 0.5f, 1e-4f);
    EXPECT_NEAR(pb.center.x, 3.f, 1e-4f) << "the scaled centre turns with the object";
    box->set_enabled(false);
    EXPECT_EQ(box->bounds().size(), Vector3::zero());
}

// What a vehicle package builds on: an action in Bullet's world that pushes the body, whose
// result comes back into the transform like any other motion.
TEST_F(PhysicsBody, PackageActionsStepWithTheWorldAndMoveTheirBody) {
    // Bullet calls updateAction once per simulation step, so steps counts the steps taken. The
    // body is activated first, since a sleeping one would not be moved by its new velocity.
    struct Thruster : btActionInterface {
        btRigidBody* body = nullptr;
        int steps = 0;
        void updateAction(btCollisionWorld*, btScalar) override {
            ++steps;
            body->activate(true);
            body->setLinearVelocity(btVector3(2, 0, 0));
        }
        void debugDraw(btIDebugDraw*) override {}
    };
    // With gravity off, the thruster is the one thing that moves the crate.
    Physics::gravity = {0, 0, 0};
    Rigidbody* rb = Crate({0, 1, 0});
    Thruster thruster;
    thruster.body = PhysicsWorld::Get().BulletBodyOf(rb);
    ASSERT_NE(thruster.body, nullptr) << "the body exists as soon as it is asked for";
    PhysicsWorld::Get().bulletWorld()->addAction(&thruster);
    MainLoop::Step(10);
    // The world keeps a plain pointer to the thruster, which lives on this stack frame, so it has
    // to be taken out before the test returns.
    PhysicsWorld::Get().bulletWorld()->removeAction(&thruster);
    // Ten frames give ten action calls but nine moves at speed 2: 2 * 9 * 0.02 = 0.36.
    EXPECT_EQ(thruster.steps, 10);
    // Bullet runs actions after it moves the bodies, so the push shows from the second step.
    EXPECT_NEAR(rb->transform()->position().x, 2.f * 9 * 0.02f, 1e-3f);
    EXPECT_NEAR(rb->velocity().x, 2.f, 1e-4f);
}

}  // namespace
