#pragma once
// A flat world and a bus-sized vehicle on four wheels, for the vehicle package's tests.
#include "engine/core/GameObject.h"
#include "engine/core/MainLoop.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"
#include "tests/support/EngineTest.h"

namespace citybus::test {

class VehicleTest : public EngineTest {
protected:
    static engine::GameObject* Ground(float size = 1000.f) {
        engine::GameObject* g = engine::GameObject::Create("ground");
        g->transform()->set_position({0, -0.5f, 0});
        g->AddComponent<engine::BoxCollider>()->size = {size, 1, size};
        return g;
    }

    // Body on layer 8 tagged "BusBody"; the origin (the centre of mass) sits low, between the axles.
    static void Bus(engine::GameObject& go) {
        go.layer = vehicle::Vehicle::BodyLayer;
        auto* rb = go.AddComponent<engine::Rigidbody>();
        rb->mass = 10000.f;
        engine::GameObject* body = engine::GameObject::Create("body", go.transform());
        body->layer = vehicle::Vehicle::BodyLayer;
        body->tag = vehicle::Vehicle::BodyTag;
        auto* box = body->AddComponent<engine::BoxCollider>();
        box->size = {2.5f, 3.f, 11.f};
        box->center = {0, 1.3f, 0};
        auto* v = go.AddComponent<vehicle::Vehicle>();
        v->wheels = {
            {{-1.1f, 0.f, 3.2f}, 0.5f, 0.3f, true, false, false},
            {{1.1f, 0.f, 3.2f}, 0.5f, 0.3f, true, false, false},
            {{-1.1f, 0.f, -3.2f}, 0.5f, 0.3f, false, true, true},
            {{1.1f, 0.f, -3.2f}, 0.5f, 0.3f, false, true, true},
        };
    }

    static vehicle::Vehicle* SpawnBus(engine::Vector3 at = {0, 1.f, 0},
                                      engine::Quaternion rot = engine::Quaternion::identity()) {
        engine::GameObject* go = engine::Instantiate(&VehicleTest::Bus, at, rot);
        return go->GetComponent<vehicle::Vehicle>();
    }

    // Lets a fresh bus drop onto its wheels and come to rest.
    static void Settle() { engine::MainLoop::RunFor(2.0); }
};

}  // namespace citybus::test
