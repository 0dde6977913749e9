/*
 * Builds the same physics scene twice, with a reset in between, and demands an identical outcome.
 * RunWorld turns each run into one string: the final pose of each falling box, written as raw
 * float bits, followed by the trigger events in order of arrival. Comparing the two strings thus
 * covers both the arithmetic and the order of events.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

// Writes every trigger event in the order it arrives.
struct EventTape : MonoBehaviour {
    // Shared by the three zones, so events from different zones keep their relative order. The
    // handlers use it unchecked; RunWorld sets it before the first frame.
    std::vector<std::string>* tape = nullptr;
    void OnTriggerEnter(Collider* c) override { tape->push_back(gameObject()->name + " enter " + c->gameObject()->name); }
    void OnTriggerExit(Collider* c) override { tape->push_back(gameObject()->name + " exit " + c->gameObject()->name); }
};

// The bits of a float, so "equal" means bit for bit.
std::string Bits(float f) {
    unsigned u;
    // Copying the bytes reads the representation without breaking aliasing rules. 1.0f becomes
    // "1065353216", and 0.0f and -0.0f give different texts although they compare equal.
    std::memcpy(&u, &f, sizeof u);
    return std::to_string(u);
}

// A small world stepped for a fixed number of frames: boxes fall onto a floor and a row of
// kinematic movers sweeps through trigger zones. Returns the final poses and the event tape.
std::string RunWorld() {
    MainLoop::frameDelta = 1.f / 60.f;
    std::vector<std::string> tape;
    GameObject* floor = GameObject::Create("floor");
    floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
    std::vector<GameObject*> bodies;
    // Three rows of four, each box higher and turned further than the one before. Box 5 starts at
    // (1.1, 6.5, 1.1), tilted by 35 and 65 degrees, so the boxes land at different times and
    // tumble.
    for (int i = 0; i < 12; ++i) {
        GameObject* box = GameObject::Create("box" + std::to_string(i));
        box->transform()->set_position({static_cast<float>(i % 4) * 1.1f, 3.f + static_cast<float>(i) * 0.7f,
                                        static_cast<float>(i / 4) * 1.1f});
        box->transform()->set_localEulerAngles({static_cast<float>(i) * 7.f, static_cast<float>(i) * 13.f, 0.f});
        box->AddComponent<BoxCollider>();
        box->AddComponent<Rigidbody>();
        bodies.push_back(box);
    }
    for (int z = 0; z < 3; ++z) {
        GameObject* zone = GameObject::Create("zone" + std::to_string(z));
        zone->transform()->set_position({static_cast<float>(z) * 5.f, 10.f, 8.f});
        auto* c = zone->AddComponent<BoxCollider>();
        c->isTrigger = true;
        c->size = {2, 2, 2};
        zone->AddComponent<EventTape>()->tape = &tape;
    }
    std::vector<GameObject*> movers;
    // Each mover is faster than the last, so they overtake one another and events from several
    // zones mix. The slowest covers 240 * 0.08 = 19.2, from x = -4 to 15.2, past the last zone,
    // which ends at x = 11.
    for (int m = 0; m < 4; ++m) {
        GameObject* mover = GameObject::Create("mover" + std::to_string(m));
        mover->transform()->set_position({-4.f, 10.f, 8.f + static_cast<float>(m) * 0.3f});
        mover->AddComponent<SphereCollider>()->radius = 0.4f;
        mover->AddComponent<Rigidbody>()->isKinematic = true;
        movers.push_back(mover);
    }
    for (int frame = 0; frame < 240; ++frame) {
        for (size_t m = 0; m < movers.size(); ++m)
            movers[m]->transform()->Translate({0.08f + 0.01f * static_cast<float>(m), 0.f, 0.f});
        MainLoop::Step();
    }
    std::ostringstream out;
    for (GameObject* b : bodies) {
        Vector3 p = b->transform()->position();
        Quaternion q = b->transform()->rotation();
        out << b->name << ' ' << Bits(p.x) << ' ' << Bits(p.y) << ' ' << Bits(p.z) << ' ' << Bits(q.x) << ' '
            << Bits(q.y) << ' ' << Bits(q.z) << ' ' << Bits(q.w) << '\n';
    }
    for (const auto& e : tape) out << e << '\n';
    return out.str();
}

class PhysicsDeterminism : public citybus::test::EngineTest {};

TEST_F(PhysicsDeterminism, SameWorldSameStepsSameOutcome) {
    std::string first = RunWorld();
    // Clears the first world; otherwise the second run would share the scene with its leftovers.
    MainLoop::Reset();
    std::string second = RunWorld();
    EXPECT_EQ(first, second);
    // Guards against a hollow pass: two runs without trigger events could match as well.
    EXPECT_NE(first.find("zone2 enter mover0"), std::string::npos) << "the movers reached the last zone";
    EXPECT_NE(first.find("zone0 exit mover3"), std::string::npos);
}

}  // namespace
