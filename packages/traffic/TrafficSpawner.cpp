#include "packages/traffic/TrafficSpawner.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/media/Light.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsQueryBatch.h"
#include "engine/physics/Rigidbody.h"
#include "packages/traffic/LaneGraph.h"
#include "packages/traffic/TrafficCar.h"
#include "packages/vehicle/Vehicle.h"

namespace traffic {

namespace {

// Tries per car before a place is given up for this step.
constexpr int kPlaceTries = 24;
// Cars made at once stand at least this far from the reference object.
constexpr float kCreateClearance = 15.f;
// A car this long without a wheel on the ground is off the road for good and is placed again.
constexpr float kStrandedSeconds = 1.5f;
// How far above and below a lane point the ground is looked for before a car is put there.
constexpr float kGroundProbe = 1.5f;

float Flat(engine::Vector3 a, engine::Vector3 b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

void TrafficSpawner::CarModel(engine::GameObject& go) {
    go.layer = VehicleLayer;
    go.AddComponent<engine::Rigidbody>()->mass = 1300.f;
    engine::GameObject* body = engine::GameObject::Create("body", go.transform());
    body->layer = VehicleLayer;
    body->tag = VehicleTag;
    auto* box = body->AddComponent<engine::BoxCollider>();
    box->size = {1.8f, 1.4f, 4.4f};
    box->center = {0, 0.8f, 0};
    engine::GameObject* lights = engine::GameObject::Create("NightLights", go.transform());
    for (float x : {-0.7f, 0.7f}) {
        engine::GameObject* lamp = engine::GameObject::Create("lamp", lights->transform());
        lamp->transform()->set_localPosition({x, 0.7f, 2.2f});
        auto* l = lamp->AddComponent<engine::Light>();
        l->type = engine::LightType::Spot;
        l->range = 30.f;
        l->spotAngle = 50.f;
        l->color = engine::Color(1.f, 0.95f, 0.8f, 1.f);
    }
    lights->SetActive(false);
    auto* v = go.AddComponent<vehicle::Vehicle>();
    v->registerAsPlayerVehicle = false;
    v->useFuelConsumption = false;
    v->maxEngineForce = 5000.f;
    v->maxBrakeForce = 12000.f;
    v->handbrakeForce = 8000.f;
    v->rollingResistance = 250.f;
    v->maximumSpeed = 90.f;
    v->maxSteerAngle = 32.f;
    v->wheels = {{{-0.8f, 0.f, 1.3f}, 0.33f, 0.25f, true, false, false},
                 {{0.8f, 0.f, 1.3f}, 0.33f, 0.25f, true, false, false},
                 {{-0.8f, 0.f, -1.3f}, 0.33f, 0.25f, false, true, true},
                 {{0.8f, 0.f, -1.3f}, 0.33f, 0.25f, false, true, true}};
    go.AddComponent<TrafficCar>();
}

engine::GameObject* TrafficSpawner::Container() {
    if (engine::GameObject* c = container_.get()) return c;
    engine::GameObject* c = engine::GameObject::Find(ContainerName);
    if (!c) c = engine::GameObject::Create(ContainerName);
    container_ = c;
    return c;
}

engine::GameObject* TrafficSpawner::MakeCar() {
    const engine::Prefab& prefab = vehiclePrefab ? vehiclePrefab : engine::Prefab(&TrafficSpawner::CarModel);
    engine::GameObject* go = engine::Instantiate(prefab, Container()->transform());
    if (!go->GetComponent<TrafficCar>()) go->AddComponent<TrafficCar>();
    spawnedVehicles.push_back(go);
    return go;
}

void TrafficSpawner::CreateAllVehicles() {
    for (auto& r : spawnedVehicles)
        if (engine::GameObject* go = r.get()) {
            go->SetActive(false);  // out of the way of the new cars at once
            engine::Object::Destroy(go);
        }
    spawnedVehicles.clear();
    started_ = false;
    if (!laneGraph || laneGraph->laneCount() == 0 || !referenceObject.get()) return;
    for (int i = 0; i < maxActiveVehicles; ++i) {
        engine::GameObject* go = MakeCar();
        auto* car = go->GetComponent<TrafficCar>();
        // Without room the car waits, switched off, for a place while traffic runs.
        if (!PlaceCar(*car, kCreateClearance)) go->SetActive(false);
    }
}

void TrafficSpawner::StartTraffic() {
    started_ = true;
    steps_ = 0;
    for (TrafficCar* car : ActiveCars()) car->SetDriving(true);
}

std::vector<TrafficCar*> TrafficSpawner::ActiveCars() const {
    std::vector<TrafficCar*> out;
    known_.resize(spawnedVehicles.size());
    for (size_t i = 0; i < spawnedVehicles.size(); ++i) {
        engine::GameObject* go = spawnedVehicles[i].get();
        if (!go || !go->activeInHierarchy()) continue;
        Known& k = known_[i];
        TrafficCar* car = k.go == go ? k.car.get() : nullptr;
        if (!car || car->gameObject() != go) {
            car = go->GetComponent<TrafficCar>();
            k = {go, car};
        }
        if (car) out.push_back(car);
    }
    return out;
}

int TrafficSpawner::ActiveVehiclesAround() const {
    engine::GameObject* ref = referenceObject.get();
    if (!ref) return 0;
    engine::Vector3 at = ref->transform()->position();
    int n = 0;
    for (TrafficCar* car : ActiveCars())
        if (Flat(car->transform()->position(), at) <= despawnDistance) ++n;
    return n;
}

bool TrafficSpawner::PlaceCar(TrafficCar& car, float minDistance) {
    engine::GameObject* ref = referenceObject.get();
    if (!ref || !laneGraph) return false;
    const LaneGraph& g = *laneGraph;
    engine::Vector3 at = ref->transform()->position();
    // The stretch of each lane that passes within the radius.
    struct Window {
        int lane;
        float from, to;
    };
    std::vector<Window> windows;
    for (int i = 0; i < g.laneCount(); ++i) {
        float m = g.Project(i, at);
        if (Flat(g.PointAt(i, m), at) > spawnRadius) continue;
        windows.push_back({i, std::max(0.f, m - spawnRadius), std::min(g.Length(i), m + spawnRadius)});
    }
    if (windows.empty()) return false;
    std::vector<TrafficCar*> others = ActiveCars();
    for (int attempt = 0; attempt < kPlaceTries; ++attempt) {
        const Window& w = windows[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(windows.size())))];
        float m = engine::Random::Range(w.from, w.to);
        engine::Vector3 p = g.PointAt(w.lane, m);
        float d = Flat(p, at);
        if (d < minDistance || d > spawnRadius) continue;
        if (g.Length(w.lane) - m < spawnSpacing) continue;
        bool free = true;
        for (TrafficCar* o : others)
            if (o != &car && o->lane() == w.lane && std::fabs(o->meters() - m) < spawnSpacing) free = false;
        // Nothing else (the bus, a car on a crossing lane) stands there.
        if (free)
            for (engine::Collider* c : engine::Physics::OverlapSphere(p + engine::Vector3{0, 1.f, 0}, spawnSpacing * 0.4f,
                                                                       car.obstacleLayers,
                                                                       engine::QueryTriggerInteraction::Ignore))
                if (!c->transform()->IsChildOf(car.transform())) free = false;
        if (!free) continue;
        // Road not there (a part of the route not streamed in yet): the car would fall.
        engine::RaycastHit ground;
        if (!engine::Physics::Raycast(p + engine::Vector3{0, kGroundProbe, 0}, engine::Vector3{0, -1.f, 0}, ground,
                                      2.f * kGroundProbe, ~car.obstacleLayers, engine::QueryTriggerInteraction::Ignore))
            continue;
        car.cruiseShare = engine::Random::Range(0.75f, 0.95f);
        car.turnChoice = engine::Random::Range(0, 1 << 16);
        car.Place(g, w.lane, m);
        return true;
    }
    return false;
}

void TrafficSpawner::KeepCount() {
    engine::GameObject* ref = referenceObject.get();
    if (!ref) return;
    engine::Vector3 at = ref->transform()->position();
    std::vector<TrafficCar*> active = ActiveCars();
    // Too many (the maximum was lowered): the furthest go first.
    if (static_cast<int>(active.size()) > maxActiveVehicles) {
        std::stable_sort(active.begin(), active.end(), [&](TrafficCar* a, TrafficCar* b) {
            return Flat(a->transform()->position(), at) > Flat(b->transform()->position(), at);
        });
        for (size_t i = 0; i < active.size() - static_cast<size_t>(std::max(0, maxActiveVehicles)); ++i)
            active[i]->gameObject()->SetActive(false);
        return;
    }
    int missing = maxActiveVehicles - static_cast<int>(active.size());
    for (size_t i = 0; missing > 0 && i <= spawnedVehicles.size(); ++i) {
        engine::GameObject* go = nullptr;
        bool fresh = i == spawnedVehicles.size();
        if (!fresh) {
            go = spawnedVehicles[i].get();
            if (!go || go->activeSelf()) continue;
        } else {
            go = MakeCar();  // the maximum was raised
            go->SetActive(false);
        }
        auto* car = go->GetComponent<TrafficCar>();
        if (!PlaceCar(*car, minSpawnDistance)) {
            // No room now; try again next step. A car made for nothing is not kept.
            if (fresh) {
                spawnedVehicles.pop_back();
                engine::Object::Destroy(go);
            }
            return;
        }
        go->SetActive(true);
        car->SetDriving(true);
        --missing;
    }
}

void TrafficSpawner::Step() {
    if (!started_ || !laneGraph) return;
    const LaneGraph& g = *laneGraph;
    engine::GameObject* ref = referenceObject.get();
    std::vector<TrafficCar*> cars = ActiveCars();
    // The car ahead on the same lane, from the order along it.
    std::vector<size_t> order(cars.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (cars[a]->lane() != cars[b]->lane()) return cars[a]->lane() < cars[b]->lane();
        return cars[a]->meters() < cars[b]->meters();
    });
    std::vector<TrafficCar*> coarse;
    std::vector<char> wasCoarse(cars.size(), 0);
    const engine::Vector3 refAt = ref ? ref->transform()->position() : engine::Vector3{};
    {
        // Every driver looks ahead against the same world: one sync for all their rays.
        engine::PhysicsQueryBatch lookingAhead;
        for (size_t k = 0; k < order.size(); ++k) {
            TrafficCar* car = cars[order[k]];
            wasCoarse[order[k]] = car->coarse();
            float gap = 1e9f, speed = 0.f;
            if (k + 1 < order.size() && cars[order[k + 1]]->lane() == car->lane()) {
                TrafficCar* lead = cars[order[k + 1]];
                gap = lead->meters() - car->meters() - 0.5f * (lead->length + car->length);
                speed = lead->laneSpeed();
            } else if (const auto& next = g.lane(car->lane()).next; !next.empty()) {
                // The last car on its lane follows the first on the lane it runs on into.
                int into = next[static_cast<size_t>(car->turnChoice) % next.size()];
                for (size_t j = 0; j < order.size(); ++j) {
                    TrafficCar* lead = cars[order[j]];
                    if (lead == car || lead->lane() != into) continue;
                    gap = g.Length(car->lane()) - car->meters() + lead->meters() - 0.5f * (lead->length + car->length);
                    speed = lead->laneSpeed();
                    break;
                }
            }
            if (car->coarse()) {
                // Carried once every driver has looked: the world stays as the batch synced it.
                car->PlanCoarse(g, gap, speed, steps_);
                coarse.push_back(car);
                continue;
            }
            bool onRoad = car->Drive(g, gap, speed, steps_);
            bool far = ref && Flat(car->transform()->position(), refAt) > despawnDistance;
            bool stranded = car->airborneSeconds() > kStrandedSeconds;
            if (!onRoad || far || stranded) car->gameObject()->SetActive(false);
        }
    }
    SwitchOrCarry(cars, wasCoarse, coarse);
    KeepCount();
    ++steps_;
}

void TrafficSpawner::SwitchOrCarry(const std::vector<TrafficCar*>& cars, const std::vector<char>& wasCoarse,
                                   const std::vector<TrafficCar*>& coarse) {
    engine::GameObject* ref = referenceObject.get();
    const LaneGraph& g = *laneGraph;
    // The reference object does not move during the traffic's step.
    const engine::Vector3 at = ref ? ref->transform()->position() : engine::Vector3{};
    auto away = [&](TrafficCar* car) { return ref ? Flat(car->transform()->position(), at) : 0.f; };
    for (TrafficCar* car : coarse) {
        if (!car->gameObject()->activeSelf()) continue;
        if (ref && away(car) < fullDistance) {
            // Back on its wheels, where the physics step carries it on from this step.
            // With no road under it yet (that part of the route is not loaded) it is taken
            // back, as a car that fell there would be.
            if (!car->SetCoarse(g, false)) car->gameObject()->SetActive(false);
            continue;
        }
        bool onRoad = car->MoveCoarse(g, engine::Time::fixedDeltaTime);
        if (!onRoad || away(car) > despawnDistance) car->gameObject()->SetActive(false);
    }
    if (!ref) return;
    // The full cars that drove this step; those taken back meanwhile are left alone, and a car
    // that was coarse at the step's start is not switched back at once.
    for (size_t i = 0; i < cars.size(); ++i) {
        TrafficCar* car = cars[i];
        if (!wasCoarse[i] && !car->coarse() && car->gameObject()->activeInHierarchy() && away(car) > coarseDistance)
            car->SetCoarse(g, true);
    }
}

void TrafficSpawner::OnDestroy() { started_ = false; }

}  // namespace traffic
