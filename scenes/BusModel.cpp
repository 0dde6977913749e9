#include "scenes/BusModel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "engine/Engine.h"
#include "engine/media/Material.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "game/driving/BusBodyLook.h"
#include "game/player/catalog/BusData.h"
#include "scenes/MeshBuilder.h"

namespace scenes {

using namespace engine;

namespace {

// Heights above the body's base; the window band's top and the rear window's follow the roof.
constexpr float kSill = 1.55f;       // the window band's bottom
constexpr float kHeadBelowRoof = 0.35f;
constexpr float kScreenLow = 1.2f;   // the windscreen's bottom
constexpr float kRearLow = 1.7f, kRearHighBelowRoof = 0.4f;
constexpr float kBase = -0.2f;       // the body's underside, above the physics body's origin
constexpr float kDoorFromFront = 1.25f;

std::shared_ptr<Material> Flat(const std::string& name, Color color, const std::string& shader = "Standard") {
    auto m = std::make_shared<Material>(shader);
    m->name = name;
    m->set_color(color);
    return m;
}

// Stretches along z of the kerb side between the door openings.
std::vector<std::pair<float, float>> KerbSideRuns(const BusShape& s, float back, float front) {
    std::vector<std::pair<float, float>> gaps{{s.sideDoorZ - s.doorWidth / 2, s.sideDoorZ + s.doorWidth / 2},
                                              {s.frontDoorZ - s.doorWidth / 2, s.frontDoorZ + s.doorWidth / 2}};
    std::vector<std::pair<float, float>> runs;
    float from = back;
    for (auto [a, b] : gaps) {
        if (a > from) runs.push_back({from, a});
        from = std::max(from, b);
    }
    if (front > from) runs.push_back({from, front});
    return runs;
}

std::shared_ptr<Mesh> BuildShell(const BusShape& s) {
    const float hx = s.size.x / 2, hz = s.size.z / 2;
    const float bottom = s.center.y - s.size.y / 2, roof = s.center.y + s.size.y / 2;
    const float sill = bottom + kSill, head = roof - kHeadBelowRoof;
    const float screenLow = bottom + kScreenLow, rearLow = bottom + kRearLow, rearHigh = roof - kRearHighBelowRoof;
    // The skin's texture runs along the body (u) and up it (v) on the sides, across it on the ends.
    auto sideUv = [=](Vector3 p) { return Vector2((p.z + hz) / s.size.z, (p.y - bottom) / s.size.y); };
    auto endUv = [=](Vector3 p) { return Vector2((p.x + hx) / s.size.x, (p.y - bottom) / s.size.y); };
    auto topUv = [=](Vector3 p) { return Vector2((p.z + hz) / s.size.z, (p.x + hx) / s.size.x); };
    MeshBuilder b;
    auto side = [&](float x, float z0, float z1, float y0, float y1, const MeshBuilder::UvMap& uv) {
        b.Quad({x, y0, z0}, {x, y0, z1}, {x, y1, z1}, {x, y1, z0}, {x > 0 ? 1.f : -1.f, 0, 0}, uv);
    };
    // Slot 0: the paint.
    side(-hx, -hz, hz, bottom, sill, sideUv);
    side(-hx, -hz, hz, head, roof, sideUv);
    for (auto [z0, z1] : KerbSideRuns(s, -hz, hz)) {
        side(hx, z0, z1, bottom, sill, sideUv);
        side(hx, z0, z1, head, roof, sideUv);
    }
    // Pillars between the side windows, standing just proud of the glass.
    for (float z = -hz + 0.6f; z < hz - 1.2f; z += 1.9f)
        for (float x : {-hx - 0.01f, hx + 0.01f}) {
            bool inDoor = x > 0 && (std::abs(z - s.sideDoorZ) < s.doorWidth / 2 + 0.1f ||
                                    std::abs(z - s.frontDoorZ) < s.doorWidth / 2 + 0.1f);
            if (!inDoor) side(x, z, z + 0.16f, sill, head, sideUv);
        }
    b.Quad({-hx, roof, -hz}, {-hx, roof, hz}, {hx, roof, hz}, {hx, roof, -hz}, Vector3::up(), topUv);
    b.Quad({-hx, bottom, -hz}, {hx, bottom, -hz}, {hx, bottom, hz}, {-hx, bottom, hz}, Vector3(0, -1, 0), topUv);
    auto end = [&](float z, float y0, float y1, const MeshBuilder::UvMap& uv) {
        b.Quad({-hx, y0, z}, {hx, y0, z}, {hx, y1, z}, {-hx, y1, z}, {0, 0, z > 0 ? 1.f : -1.f}, uv);
    };
    end(hz, bottom, screenLow, endUv);
    end(hz, roof - 0.3f, roof, endUv);
    end(-hz, bottom, rearLow, endUv);
    end(-hz, rearHigh, roof, endUv);
    // The roof's air unit, in the body's colour.
    b.Box({0, roof + 0.15f, -1.5f}, {1.6f, 0.3f, 2.6f}, topUv);
    // Slot 1: side windows and the windscreen.
    b.NextSlot();
    auto glassUv = [=](Vector3 p) { return Vector2((p.z + hz) / 1.9f, (p.y - sill) / (head - sill)); };
    side(-hx, -hz, hz, sill, head, glassUv);
    for (auto [z0, z1] : KerbSideRuns(s, -hz, hz)) side(hx, z0, z1, sill, head, glassUv);
    end(hz, screenLow, roof - 0.3f, endUv);
    // Slot 2: the rear window.
    b.NextSlot();
    end(-hz, rearLow, rearHigh, endUv);
    return b.Build();
}

}  // namespace

BusShape ShapeOf(const game::Bus& bus) {
    BusShape s;
    s.size = {bus.width, bus.height, bus.length};
    s.center = {0, kBase + bus.height / 2, 0};
    s.frontDoorZ = bus.length / 2 - kDoorFromFront;
    return s;
}

std::shared_ptr<const Mesh> ShellMesh(const std::string& busID, const BusShape& shape) {
    static std::mutex lock;
    static std::map<std::tuple<std::string, float, float, float>, std::shared_ptr<const Mesh>> made;
    std::lock_guard<std::mutex> hold(lock);
    auto& mesh = made[{busID, shape.size.x, shape.size.y, shape.size.z}];
    if (!mesh) mesh = BuildShell(shape);
    return mesh;
}

std::shared_ptr<const Mesh> WheelMesh(float radius, float width) {
    static std::mutex lock;
    static std::map<std::pair<float, float>, std::shared_ptr<const Mesh>> made;
    std::lock_guard<std::mutex> hold(lock);
    auto& mesh = made[{radius, width}];
    if (mesh) return mesh;
    MeshBuilder b;
    b.CylinderX({}, radius, width, 14);
    // A dark spoke across both hubs shows the wheel turning.
    for (float side : {-1.f, 1.f}) b.Box({side * (width / 2 + 0.02f), 0, 0}, {0.03f, radius * 1.1f, 0.1f});
    b.NextSlot();
    for (float side : {-1.f, 1.f}) b.CylinderX({side * (width / 2 + 0.005f), 0, 0}, radius * 0.6f, 0.02f, 10);
    mesh = b.Build();
    return mesh;
}

void AddBusFittings(GameObject* shell, const BusShape& s, game::BusBodyLook* look) {
    const float hx = s.size.x / 2, hz = s.size.z / 2;
    const float bottom = s.center.y - s.size.y / 2;
    auto frame = Flat("BusDoorFrame", {0.12f, 0.13f, 0.14f});
    auto pane = Flat("BusDoorGlass", {0.2f, 0.27f, 0.32f});
    // A door leaf: the frame with its pane above the kick plate, filling the opening when shut.
    MeshBuilder leaf;
    const float height = s.size.y - kHeadBelowRoof;
    leaf.Box({0, height / 2, 0}, {0.05f, height, s.doorWidth});
    leaf.NextSlot();
    leaf.Box({0.03f, height * 0.6f, 0}, {0.01f, height * 0.62f, s.doorWidth * 0.8f});
    auto leafMesh = leaf.Build();
    auto door = [&](const char* name, float z, game::BusBodyLook::Door& out) {
        GameObject* go = GameObject::Create(name, shell->transform());
        Vector3 closed(hx - 0.03f, bottom, z);
        go->transform()->set_localPosition(closed);
        go->AddComponent<MeshFilter>()->sharedMesh = leafMesh;
        go->AddComponent<MeshRenderer>()->set_sharedMaterials({frame, pane});
        out.leaf = go->transform();
        out.closed = closed;
        // Out past the skin, then back along it, clear of the opening.
        out.travel = Vector3(0.12f, 0, -s.doorWidth * 0.95f);
    };
    game::BusBodyLook::Door front, side;
    door("FrontDoorLeaf", s.frontDoorZ, front);
    door("SideDoorLeaf", s.sideDoorZ, side);

    auto trim = Flat("BusTrim", {0.1f, 0.1f, 0.11f});
    MeshBuilder f;
    f.Box({0, bottom + 0.2f, hz + 0.08f}, {s.size.x + 0.04f, 0.35f, 0.16f});   // front bumper
    f.Box({0, bottom + 0.2f, -hz - 0.08f}, {s.size.x + 0.04f, 0.35f, 0.16f});  // rear bumper
    f.Box({0, bottom + s.size.y - 0.15f, hz + 0.02f}, {s.size.x * 0.7f, 0.22f, 0.03f});  // destination board
    GameObject* fittings = GameObject::Create("Fittings", shell->transform());
    fittings->AddComponent<MeshFilter>()->sharedMesh = f.Build();
    fittings->AddComponent<MeshRenderer>()->set_sharedMaterials({trim});
    if (look) {
        look->frontDoor = front;
        look->sideDoor = side;
    }
}

void DressWheel(GameObject* wheel, const BusShape& s) {
    auto tyre = Flat("Tyre", {0.07f, 0.07f, 0.08f});
    auto hub = Flat("WheelHub", {0.72f, 0.73f, 0.75f});
    if (!wheel->GetComponent<MeshFilter>()) wheel->AddComponent<MeshFilter>();
    wheel->GetComponent<MeshFilter>()->sharedMesh = WheelMesh(s.wheelRadius, s.wheelWidth);
    auto* r = wheel->GetComponent<MeshRenderer>();
    if (!r) r = wheel->AddComponent<MeshRenderer>();
    r->set_sharedMaterials({tyre, hub});
}

}  // namespace scenes
