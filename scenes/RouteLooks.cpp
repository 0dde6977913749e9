#include "scenes/RouteLooks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Random.h"
#include "engine/media/Material.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "scenes/MeshBuilder.h"
#include "scenes/RouteWeather.h"

namespace scenes {

using namespace engine;
using namespace game;

namespace {

constexpr float kLaneEdge = 3.6f;     // the edge lines, either side of the centre
constexpr float kKerb = 5.4f;         // the kerb's road-side face
constexpr float kKerbWidth = 0.3f, kKerbHeight = 0.14f;
constexpr float kVergeWidth = 45.f;   // grass beyond the road's slab
constexpr float kDash = 3.f, kDashGap = 6.f;

std::shared_ptr<Material> Paint(const std::string& name, Color color) {
    auto m = std::make_shared<Material>("Standard");
    m->name = name;
    m->set_color(color);
    return m;
}

GameObject* Shown(const std::string& name, Transform* parent, const std::shared_ptr<Mesh>& mesh,
                  std::vector<std::shared_ptr<Material>> materials) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<MeshFilter>()->sharedMesh = mesh;
    go->AddComponent<MeshRenderer>()->set_sharedMaterials(std::move(materials));
    return go;
}

// A line `offset` metres right of the road centre over nodes [first, last].
std::vector<Vector3> Line(const RouteWorld& w, int first, int last, float offset) {
    std::vector<Vector3> out;
    for (int i = first; i <= last && i < static_cast<int>(w.nodes.size()); ++i) out.push_back(w.LanePoint(static_cast<std::size_t>(i), offset));
    return out;
}

// The pieces of a line, cut into dashes.
std::vector<std::vector<Vector3>> Dashes(const std::vector<Vector3>& line) {
    std::vector<std::vector<Vector3>> out;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        Vector3 a = line[i], b = line[i + 1];
        float len = Vector3::Distance(a, b);
        if (len <= 0.f) continue;
        Vector3 dir = (b - a) / len;
        for (float t = 0; t + kDash <= len; t += kDash + kDashGap) out.push_back({a + dir * t, a + dir * (t + kDash)});
    }
    return out;
}

// The road's heading (degrees) and its right, at node i.
Vector3 RightAt(const RouteWorld& w, std::size_t i) {
    return (w.LanePoint(i, 1.f) - w.LanePoint(i, 0.f)).normalized();
}

std::uint32_t Seed(const std::string& text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

bool NearAny(Vector3 p, const std::vector<Vector3>& spots, float radius) {
    for (const Vector3& s : spots)
        if ((p.x - s.x) * (p.x - s.x) + (p.z - s.z) * (p.z - s.z) < radius * radius) return true;
    return false;
}

// Where the rails cross the road: the road's surface carried on across the track, level with
// the asphalt and the rails set into it, the track's bed, sleepers and rails beyond the kerbs.
// In the crossing's own frame the road runs along z and the track along x.
void CrossingDeck(const RouteWorld& w, const RouteCrossing& c, Transform* parent) {
    constexpr float kDeckLength = 4.2f, kDeckTop = 0.12f;  // over the rails' bed (0.1), under the kerbs
    constexpr float kGauge = 1.435f, kRailWidth = 0.07f, kBedTop = 0.1f;
    const float half = 0.5f * w.roadWidth;
    const float reach = 0.5f * (c.railTo - c.railFrom).magnitude();
    GameObject* root = GameObject::Create("CrossingDeck", parent);
    root->transform()->set_position(c.center);
    root->transform()->set_rotation(Quaternion::Euler(Vector3(0, c.yaw, 0)));
    MeshBuilder deck, rails, sleepers;
    deck.Box({0, kDeckTop / 2, 0}, {2 * kKerb, kDeckTop, kDeckLength});
    for (float z : {-kGauge / 2, kGauge / 2}) {
        // Flush with the deck on the road, standing on the sleepers off it.
        rails.Box({0, kDeckTop + 0.004f, z}, {2 * kKerb, 0.008f, kRailWidth});
        for (float side : {-1.f, 1.f}) {
            const float from = half, to = std::max(half, reach);
            rails.Box({side * (from + to) / 2, kBedTop + 0.13f, z}, {to - from, 0.1f, kRailWidth});
        }
    }
    for (float x = half + 0.3f; x < reach; x += 0.65f)
        for (float side : {-1.f, 1.f}) sleepers.Box({side * x, kBedTop + 0.04f, 0}, {0.24f, 0.08f, 2.4f});
    GameObject* surface = Shown("Surface", root->transform(), deck.Build(), {Paint("CrossingDeck", {0.24f, 0.25f, 0.27f})});
    MakeWet(surface, WetAsphalt());
    Shown("Rails", root->transform(), rails.Build(), {Paint("RailSteel", {0.55f, 0.56f, 0.58f})});
    Shown("Sleepers", root->transform(), sleepers.Build(), {Paint("Sleeper", {0.3f, 0.24f, 0.18f})});
}

void House(MeshBuilder& walls, MeshBuilder& roofs, MeshBuilder& windows, Vector3 at, Vector3 right, Vector3 size) {
    // Houses stand square to the road: their width along it, their depth away from it.
    Vector3 fwd = Vector3::Cross(right, Vector3::up());
    auto corner = [&](float x, float y, float z) { return at + right * x + Vector3::up() * y + fwd * z; };
    const float hx = size.x / 2, hz = size.z / 2, h = size.y;
    const Vector3 faces[4][4] = {
        {corner(-hx, 0, -hz), corner(-hx, 0, hz), corner(-hx, h, hz), corner(-hx, h, -hz)},
        {corner(hx, 0, hz), corner(hx, 0, -hz), corner(hx, h, -hz), corner(hx, h, hz)},
        {corner(hx, 0, -hz), corner(-hx, 0, -hz), corner(-hx, h, -hz), corner(hx, h, -hz)},
        {corner(-hx, 0, hz), corner(hx, 0, hz), corner(hx, h, hz), corner(-hx, h, hz)},
    };
    const Vector3 normals[4] = {right * -1.f, right, fwd * -1.f, fwd};
    for (int f = 0; f < 4; ++f) walls.Quad(faces[f][0], faces[f][1], faces[f][2], faces[f][3], normals[f]);
    // A ridged roof along the house's width.
    const float ridge = h + std::min(size.x, size.z) * 0.35f;
    Vector3 r0 = corner(0, ridge, -hz - 0.3f), r1 = corner(0, ridge, hz + 0.3f);
    for (float side : {-1.f, 1.f}) {
        Vector3 e0 = corner(side * (hx + 0.3f), h - 0.1f, -hz - 0.3f), e1 = corner(side * (hx + 0.3f), h - 0.1f, hz + 0.3f);
        Vector3 n = (right * side + Vector3::up()).normalized();
        roofs.Quad(e0, e1, r1, r0, n);
    }
    for (float side : {-1.f, 1.f}) {
        Vector3 a = corner(-hx, h, side * hz), b = corner(hx, h, side * hz), top = corner(0, ridge, side * hz);
        walls.Quad(a, b, top, top, fwd * side);
    }
    // Windows on the two long faces, a row per storey.
    for (float y = 1.2f; y + 1.2f < h; y += 3.f)
        for (float x = -hx + 1.f; x + 1.2f < hx; x += 2.2f)
            for (float side : {-1.f, 1.f}) {
                float z = side * (hz + 0.03f);
                windows.Quad(corner(x, y, z), corner(x + 1.2f, y, z), corner(x + 1.2f, y + 1.3f, z), corner(x, y + 1.3f, z),
                             fwd * side);
            }
}

}  // namespace

void AddRoadLooks(const RouteWorld& w, const RouteSubScene& sub, Transform* parent) {
    const int first = sub.firstNode, last = sub.lastNode;
    if (last <= first) return;
    const float half = 0.5f * w.roadWidth;
    GameObject* root = GameObject::Create("RoadLooks", parent);

    MeshBuilder marks;
    for (float side : {-kLaneEdge, kLaneEdge}) marks.Ribbon(Line(w, first, last, side), 0.15f, 0.02f);
    // Dashed lines between lanes that run the same way, a solid double line between the two ways.
    for (std::size_t k = 0; k + 1 < w.lanes.size(); ++k) {
        const RouteLane &a = w.lanes[k], &b = w.lanes[k + 1];
        float between = 0.5f * (a.offset + b.offset);
        if (a.direction == b.direction) {
            for (auto& dash : Dashes(Line(w, first, last, between))) marks.Ribbon(dash, 0.15f, 0.02f);
        } else {
            for (auto& dash : Dashes(Line(w, first, last, between))) marks.Ribbon(dash, 0.18f, 0.02f);
        }
    }
    Shown("LaneMarkings", root->transform(), marks.Build(), {Paint("LaneMarking", {0.95f, 0.95f, 0.92f})});

    MeshBuilder kerbs, verges, pavement;
    for (float side : {-1.f, 1.f}) {
        auto face = Line(w, first, last, side * kKerb);
        kerbs.Wall(face, 0.f, kKerbHeight);
        kerbs.Ribbon(Line(w, first, last, side * (kKerb + kKerbWidth / 2)), kKerbWidth, kKerbHeight);
        const float walk = half - kKerb - kKerbWidth;
        pavement.Ribbon(Line(w, first, last, side * (kKerb + kKerbWidth + walk / 2)), walk, kKerbHeight - 0.01f);
        verges.Ribbon(Line(w, first, last, side * (half + kVergeWidth / 2)), kVergeWidth, -0.03f);
    }
    Shown("Kerbs", root->transform(), kerbs.Build(), {Paint("Kerb", {0.7f, 0.7f, 0.68f})});
    Shown("Pavement", root->transform(), pavement.Build(), {Paint("Pavement", {0.52f, 0.52f, 0.5f})});
    Shown("Verges", root->transform(), verges.Build(), {Paint("Grass", {0.3f, 0.48f, 0.22f})});
    for (const RouteCrossing& c : w.crossings)
        if (c.subScene == sub.name) CrossingDeck(w, c, root->transform());

    // The stretch's scenery from the seeded random, aside and put back, so the game's draws are untouched.
    std::vector<Vector3> keepClear;
    for (const RouteStop* s : {&w.sourceStop, &w.destinationStop}) keepClear.push_back(s->volume.center);
    for (const RouteCrossing& c : w.crossings) keepClear.push_back(c.center);
    for (const RouteFerry& f : w.ferries)
        for (const RouteBox& b : {f.piers[0], f.piers[1], f.landings[0], f.landings[1], f.water}) keepClear.push_back(b.center);
    const Random::State saved = Random::state();
    Random::InitState(Seed(w.motherSceneName + "/" + sub.name));
    MeshBuilder trunks, crowns, walls, roofs, windows, poles;
    std::vector<Vector3> lampHeads;
    for (int i = first; i < last && i + 1 < static_cast<int>(w.nodes.size()); ++i) {
        const Vector3 a = w.nodes[static_cast<std::size_t>(i)], b = w.nodes[static_cast<std::size_t>(i + 1)];
        const float len = Vector3::Distance(a, b);
        if (len <= 0.f) continue;
        const Vector3 dir = (b - a) / len, right = RightAt(w, static_cast<std::size_t>(i));
        // A street lamp every 50 m, on alternate sides.
        for (float t = 0; t < len; t += 50.f) {
            float side = (static_cast<int>(t / 50.f) + i) % 2 == 0 ? 1.f : -1.f;
            Vector3 at = a + dir * t + right * side * (half - 0.6f);
            if (NearAny(at, keepClear, 40.f)) continue;
            poles.CylinderY(at, 0.09f, 6.5f, 6);
            Vector3 arm = at + Vector3(0, 6.4f, 0) - right * side * 0.9f;
            poles.Box(at + Vector3(0, 6.45f, 0) - right * side * 0.45f, Vector3(0.1f, 0.1f, 0.1f) + Vector3(std::abs(right.x), 0, std::abs(right.z)) * 0.9f);
            lampHeads.push_back(arm);
        }
        for (float t = Random::Range(0.f, 12.f); t < len; t += Random::Range(14.f, 30.f)) {
            for (float side : {-1.f, 1.f}) {
                if (Random::value() < 0.35f) continue;
                float off = half + Random::Range(3.f, 18.f);
                Vector3 at = a + dir * t + right * side * off;
                if (NearAny(at, keepClear, 45.f)) continue;
                float h = Random::Range(4.f, 8.f);
                trunks.CylinderY(at, 0.18f, h * 0.4f, 5);
                // Round crowns and firs, mixed.
                if (Random::value() < 0.5f) crowns.ConeY(at + Vector3(0, h * 0.3f, 0), h * 0.3f, h * 0.75f, 7);
                else crowns.Box(at + Vector3(0, h * 0.65f, 0), Vector3(1, 0.8f, 1) * (h * 0.45f));
            }
        }
        for (float t = Random::Range(0.f, 30.f); t < len; t += Random::Range(35.f, 70.f)) {
            float side = Random::value() < 0.5f ? -1.f : 1.f;
            Vector3 size(Random::Range(7.f, 12.f), Random::Range(4.5f, 10.f), Random::Range(7.f, 11.f));
            Vector3 at = a + dir * t + right * side * (half + 22.f + Random::Range(0.f, 10.f) + size.z / 2);
            if (NearAny(at, keepClear, 50.f)) continue;
            House(walls, roofs, windows, at, right, size);
        }
    }
    Random::set_state(saved);
    Shown("TreeTrunks", root->transform(), trunks.Build(), {Paint("Bark", {0.36f, 0.25f, 0.16f})});
    Shown("TreeCrowns", root->transform(), crowns.Build(), {Paint("Leaves", {0.2f, 0.42f, 0.18f})});
    MeshBuilder heads;
    for (const Vector3& h : lampHeads) heads.Box(h, {0.5f, 0.18f, 0.5f});
    Shown("StreetLamps", root->transform(), poles.Build(), {Paint("LampPost", {0.28f, 0.3f, 0.32f})});
    Shown("StreetLampHeads", root->transform(), heads.Build(), {BusLampMaterial()});
    Shown("Houses", root->transform(), walls.Build(), {Paint("HouseWall", {0.78f, 0.72f, 0.62f})});
    Shown("Roofs", root->transform(), roofs.Build(), {Paint("Roof", {0.55f, 0.26f, 0.2f})});
    Shown("HouseWindows", root->transform(), windows.Build(), {Paint("HouseWindow", {0.22f, 0.28f, 0.34f})});
}

void AddTerminalLooks(const RouteWorld& w) {
    GameObject* root = GameObject::Create("TerminalLooks");
    auto wall = Paint("TerminalWall", {0.82f, 0.8f, 0.76f});
    auto glass = Paint("TerminalGlass", {0.3f, 0.42f, 0.52f});
    auto roof = Paint("TerminalRoof", {0.35f, 0.37f, 0.4f});
    auto building = [&](const std::string& name, Vector3 at, Vector3 right, float length) {
        Vector3 fwd = Vector3::Cross(right, Vector3::up());
        auto p = [&](float x, float y, float z) { return at + right * x + Vector3::up() * y + fwd * z; };
        MeshBuilder b;
        // The hall: walls, a glazed front to the buses and a canopy over the kerb.
        const float depth = 18.f, height = 9.f, hz = length / 2;
        b.Quad(p(-depth, 0, -hz), p(-depth, 0, hz), p(-depth, height, hz), p(-depth, height, -hz), right * -1.f);
        b.Quad(p(0, 4.f, -hz), p(0, 4.f, hz), p(0, height, hz), p(0, height, -hz), right);
        for (float z : {-hz, hz}) b.Quad(p(-depth, 0, z), p(0, 0, z), p(0, height, z), p(-depth, height, z), fwd * (z > 0 ? 1.f : -1.f));
        b.NextSlot();
        b.Quad(p(0, 0, -hz), p(0, 0, hz), p(0, 4.f, hz), p(0, 4.f, -hz), right);
        b.NextSlot();
        b.Quad(p(-depth, height, -hz), p(-depth, height, hz), p(0, height, hz), p(0, height, -hz), Vector3::up());
        b.Quad(p(0, 5.f, -hz), p(0, 5.f, hz), p(8.f, 5.f, hz), p(8.f, 5.f, -hz), Vector3::up());
        for (float z = -hz + 2.f; z <= hz - 2.f; z += 12.f) b.CylinderY(p(7.5f, 0, z), 0.2f, 5.f, 6);
        Shown(name, root->transform(), b.Build(), {wall, glass, roof});
    };
    // The start terminal's hall stands along its ground's left edge, facing the bays.
    const RouteBox& g = w.terminalGround;
    const float yaw = g.yaw * Mathf::Deg2Rad;
    Vector3 right(std::cos(yaw), 0, -std::sin(yaw));
    Vector3 fwd(std::sin(yaw), 0, std::cos(yaw));
    Vector3 edge = Vector3(g.center.x, 0, g.center.z) - right * (g.size.x / 2) + fwd * (w.spawn.position.z - g.center.z);
    building("TerminalHall", edge, right, std::min(g.size.z, 90.f));
    // The far terminal at the road's end, beside its last stretch.
    if (w.nodes.size() >= 2) {
        std::size_t n = w.nodes.size() - 1;
        Vector3 r = RightAt(w, n);
        building("DestinationHall", w.nodes[n] - r * (0.5f * w.roadWidth + 8.f), r, 70.f);
    }
}

void AddStopShelter(const RouteStop& s, Transform* parent) {
    if (s.passengers.empty()) return;
    Vector3 middle;
    for (const Vector3& p : s.passengers) middle = middle + p;
    middle = middle / static_cast<float>(s.passengers.size());
    const float yaw = s.volume.yaw * Mathf::Deg2Rad;
    Vector3 right(std::cos(yaw), 0, -std::sin(yaw)), fwd(std::sin(yaw), 0, std::cos(yaw));
    Vector3 at = Vector3(middle.x, 0, middle.z) + right * 2.2f;
    auto p = [&](float x, float y, float z) { return at + right * x + Vector3::up() * y + fwd * z; };
    MeshBuilder frame, pane;
    const float len = 5.f, h = 2.6f;
    for (float z : {-len / 2, len / 2})
        for (float x : {-0.6f, 0.6f}) frame.CylinderY(p(x, 0, z), 0.05f, h, 5);
    frame.Box(p(0, h, 0), {1.6f, 0.12f, len + 0.3f});
    frame.Box(p(0.2f, 0.45f, 0), {0.4f, 0.08f, len * 0.7f});  // the bench
    pane.Quad(p(0.6f, 0.2f, -len / 2), p(0.6f, 0.2f, len / 2), p(0.6f, h - 0.1f, len / 2), p(0.6f, h - 0.1f, -len / 2), right);
    Shown("Shelter", parent, frame.Build(), {Paint("ShelterFrame", {0.2f, 0.36f, 0.55f})});
    auto glass = Paint("ShelterGlass", {0.6f, 0.75f, 0.85f, 0.45f});
    glass->renderQueue = 3000;
    Shown("ShelterPane", parent, pane.Build(), {glass});
}

void DressPassenger(GameObject* passenger, std::size_t index) {
    static const Color coats[] = {{0.7f, 0.15f, 0.15f}, {0.15f, 0.35f, 0.7f}, {0.85f, 0.65f, 0.15f},
                                  {0.2f, 0.55f, 0.3f},  {0.5f, 0.2f, 0.55f},  {0.9f, 0.9f, 0.88f}};
    static const Color skins[] = {{0.94f, 0.78f, 0.65f}, {0.72f, 0.52f, 0.38f}, {0.45f, 0.3f, 0.2f}};
    static std::shared_ptr<Mesh> figure = [] {
        MeshBuilder b;
        b.Box({0, 1.15f, 0}, {0.46f, 0.65f, 0.26f});                                   // coat
        for (float x : {-0.28f, 0.28f}) b.Box({x, 1.12f, 0}, {0.1f, 0.58f, 0.12f});  // arms
        b.NextSlot();
        b.Box({0, 1.64f, 0}, {0.22f, 0.26f, 0.22f});  // head
        b.NextSlot();
        for (float x : {-0.11f, 0.11f}) b.Box({x, 0.41f, 0}, {0.16f, 0.82f, 0.18f});  // legs
        return b.Build();
    }();
    passenger->AddComponent<MeshFilter>()->sharedMesh = figure;
    passenger->AddComponent<MeshRenderer>()->set_sharedMaterials(
        {Paint("Coat", coats[index % 6]), Paint("Skin", skins[index % 3]), Paint("Trousers", {0.16f, 0.17f, 0.22f})});
}

}  // namespace scenes
