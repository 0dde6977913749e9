#include "scenes/RouteTraffic.h"

#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "game/driving/CrossingController.h"
#include "game/driving/CrossingLaneGate.h"
#include "game/driving/GameController.h"
#include "game/driving/HelperIdentity.h"
#include "game/driving/HelperVoice.h"
#include "game/driving/TrafficControlCenter.h"
#include "game/driving/WeatherController.h"
#include "game/ProjectSettings.h"
#include "packages/traffic/LaneGraph.h"
#include "packages/traffic/TrafficSceneManager.h"
#include "packages/traffic/TrafficSpawner.h"
#include "scenes/TrafficCarLooks.h"

namespace scenes {

using namespace engine;
using namespace game;

namespace {

constexpr int kBusLayer = 8;
// The sensors sense traffic only: off the bus layer, so no volume that waits for the bus sees them.
constexpr int kSensorLayer = 2;
constexpr float kGateOffset = 10.f;       // gate arms stand this far before the rails
constexpr float kStretchHalf = 12.f;      // the lanes' closed stretch reaches this far each way
constexpr float kArmLength = 7.f;

void Looks(GameObject* go, Vector3 size, Vector3 centre, Color color) {
    go->AddComponent<MeshFilter>()->sharedMesh = Mesh::Box(size, centre);
    auto material = std::make_shared<Material>("Standard");
    material->set_color(color);
    go->AddComponent<MeshRenderer>()->set_sharedMaterials({material});
}

TrafficControlCenter* Centre() {
    auto* gc = GameController::instance.get();
    return gc ? gc->trafficControlCenter.get() : nullptr;
}

// An arm on its post at the road's edge, reaching over the lane beside it; raised, it points up.
Transform* GateArm(Transform* crossing, Vector3 at, float yaw, int index) {
    GameObject* post = GameObject::Create("GatePost" + std::to_string(index), crossing);
    post->transform()->set_localPosition(at);
    post->transform()->set_localRotation(Quaternion::Euler(Vector3(0, yaw, 0)));
    Looks(post, {0.3f, 1.2f, 0.3f}, {0, -0.4f, 0}, Color(0.9f, 0.9f, 0.9f));
    GameObject* arm = GameObject::Create("GateArm" + std::to_string(index), post->transform());
    arm->transform()->set_localEulerAngles({0, 0, -90});
    Looks(arm, {kArmLength, 0.2f, 0.2f}, {-kArmLength / 2, 0, 0}, Color(0.9f, 0.15f, 0.12f));
    return arm->transform();
}

void BuildCrossing(const RouteWorld& w, const RouteCrossing& c) {
    GameObject* root = GameObject::Create("LevelCrossing");
    root->transform()->set_position(c.center);
    root->transform()->set_rotation(Quaternion::Euler(Vector3(0, c.yaw, 0)));
    float half = w.roadWidth / 2 + 1.f;
    // The bus closes the crossing as it comes up to the gates from either side.
    auto* volume = root->AddComponent<BoxCollider>();
    volume->isTrigger = true;
    root->layer = kBusVolumeLayer;
    volume->size = {w.roadWidth + 6.f, 6.f, 2 * (kGateOffset + 20.f)};
    volume->center = {0, 3.f, 0};

    GameObject* rails = GameObject::Create("Rails", root->transform());
    float reach = (c.railTo - c.railFrom).magnitude();
    Looks(rails, {reach, 0.1f, 2.5f}, {0, 0.05f, 0}, Color(0.35f, 0.3f, 0.28f));

    auto* crossing = root->AddComponent<CrossingController>();
    crossing->targetedLayer = 1 << kBusLayer;
    crossing->endRotation = {0, 0, 0};
    crossing->rotateTrans.push_back(GateArm(root->transform(), {half, 1.2f, -kGateOffset}, 0.f, 0));
    crossing->rotateTrans.push_back(GateArm(root->transform(), {-half, 1.2f, kGateOffset}, 180.f, 1));

    GameObject* train = GameObject::Create("Train");
    train->transform()->set_position(c.railFrom + Vector3(0, 0.1f, 0));
    train->transform()->set_rotation(root->transform()->rotation());
    Looks(train, {20.f, 3.6f, 3.f}, {0, 1.8f, 0}, Color(0.2f, 0.3f, 0.55f));
    crossing->moveTrans = train->transform();
    GameObject* end = GameObject::Create("TrainPathEnd", root->transform());
    end->transform()->set_position(c.railTo + Vector3(0, 0.1f, 0));
    crossing->pathPos.push_back(end->transform());

    // Traffic waits before the gates while they are down.
    auto* gate = root->AddComponent<CrossingLaneGate>();
    gate->crossing = crossing;
    TrafficControlCenter* centre = Centre();
    if (centre && centre->trafficSpawner && centre->trafficSpawner->laneGraph) {
        gate->laneGraph = centre->trafficSpawner->laneGraph;
        traffic::LaneGraph& g = *gate->laneGraph;
        for (int i = 0; i < g.laneCount(); ++i) {
            const auto& path = g.lane(i).path;
            float m = path.Project(c.center);
            Vector3 p = path.PointAt(m);
            if ((p - c.center).magnitude() > w.roadWidth) continue;
            gate->stretches.push_back(g.AddStretch(i, m - kStretchHalf, m + kStretchHalf));
        }
    }
}

}  // namespace

std::shared_ptr<traffic::LaneGraph> TrafficLanesOf(const RouteWorld& w) {
    auto graph = std::make_shared<traffic::LaneGraph>();
    if (w.nodes.size() < 2) return graph;
    for (const RouteLane& lane : w.lanes) {
        vehicle::DrivePath path;
        size_t n = w.nodes.size();
        for (size_t k = 0; k < n; ++k) {
            size_t i = lane.direction >= 0 ? k : n - 1 - k;
            // The limit from this point to the next along the lane's own direction.
            size_t stretch = lane.direction >= 0 ? i : (i == 0 ? 0 : i - 1);
            float limit = stretch < w.speedLimitKmh.size() ? w.speedLimitKmh[stretch] : 50.f;
            path.points.push_back(vehicle::PathPoint{w.LanePoint(i, lane.offset), limit, false});
        }
        graph->AddLane(std::move(path));
    }
    return graph;
}

void BuildRouteTraffic(GameController* hub, const RouteWorld& w) {
    // The cars pass the volumes that wait for the bus without the physics testing each pair.
    ApplyLayerCollisions();
    GameObject* root = GameObject::Create("Traffic");
    auto* spawner = root->AddComponent<traffic::TrafficSpawner>();
    spawner->laneGraph = TrafficLanesOf(w);
    // Room for the densest setting on the two lanes even at a terminal, where the road ends.
    spawner->spawnRadius = 420.f;
    spawner->despawnDistance = 480.f;
    spawner->spawnSpacing = 14.f;
    // Full cars on their wheels only around the bus, where it can meet them; further out they
    // are carried along their lanes, which looks the same from the driver's seat.
    spawner->fullDistance = 80.f;
    spawner->coarseDistance = 100.f;
    spawner->vehiclePrefab = TrafficCarPrefab();
    spawner->set_enabled(false);
    auto* manager = root->AddComponent<traffic::TrafficSceneManager>();
    manager->set_enabled(false);
    auto* centre = root->AddComponent<TrafficControlCenter>();
    centre->trafficSpawner = spawner;
    centre->trafficSceneManager = manager;
    // It starts with the bus it spawns around; in a race the hub has switched it all off first.
    centre->set_enabled(false);
    if (hub) {
        hub->trafficControlCenter = centre;
        hub->trafficStuffs.push_back(root);
        if (WeatherController* weather = hub->weatherController.get()) weather->tfcControlCenter = root;
    }
    if (!routeTrafficRuns) root->SetActive(false);
    BuildCrossings(w, "");
}

void BuildCrossings(const RouteWorld& w, const std::string& subScene) {
    for (const RouteCrossing& c : w.crossings)
        if (c.subScene == subScene) BuildCrossing(w, c);
}

void AddHelperVoice(GameObject& bus) {
    GameObject* sensors = GameObject::Create("ProximitySensors", bus.transform());
    sensors->layer = kSensorLayer;
    auto* audio = sensors->AddComponent<AudioSource>();
    audio->playOnAwake = false;
    auto clip = AudioClip::Create("CarCloseWarning", 1.5f);
    struct Spot {
        const char* name;
        Vector3 at, size;
    };
    const Spot spots[] = {{"SensorLeft", {-2.2f, 1.2f, 2.f}, {2.f, 2.f, 6.f}},
                          {"SensorFront", {0.f, 1.2f, 7.5f}, {3.f, 2.f, 3.f}},
                          {"SensorRight", {2.2f, 1.2f, 2.f}, {2.f, 2.f, 6.f}}};
    std::vector<HelperVoice*> voices;
    for (const Spot& s : spots) {
        GameObject* go = GameObject::Create(s.name, sensors->transform());
        go->layer = kSensorLayer;
        go->transform()->set_localPosition(s.at);
        auto* box = go->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = s.size;
        auto* voice = go->AddComponent<HelperVoice>();
        voice->audioClip = clip;
        voice->carAudio = audio;
        voices.push_back(voice);
    }
    for (size_t i = 0; i < voices.size(); ++i) {
        voices[i]->otherSensor1 = voices[(i + 1) % 3]->gameObject();
        voices[i]->otherSensor2 = voices[(i + 2) % 3]->gameObject();
    }
    auto* identity = bus.AddComponent<HelperIdentity>();
    identity->sensor = sensors;
    identity->Setup();
    if (TrafficControlCenter* centre = Centre()) {
        centre->busController = &bus;
        if (centre->trafficSpawner) centre->trafficSpawner->referenceObject = &bus;
        centre->set_enabled(true);
    }
}

}  // namespace scenes
