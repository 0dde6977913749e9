#include "scenes/TrafficCarLooks.h"

#include <array>
#include <memory>

#include "engine/media/Material.h"
#include "engine/media/Mesh.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "packages/traffic/TrafficSpawner.h"

namespace scenes {

using namespace engine;

namespace {

std::shared_ptr<Material> Paint(const char* name, const char* shader, Color color, int queue = 2000) {
    auto m = std::make_shared<Material>(shader);
    m->name = name;
    m->set_color(color);
    m->renderQueue = queue;
    return m;
}

// Shared by every car: forty cars make no more meshes or materials than one.
struct Kit {
    std::shared_ptr<Mesh> body = Mesh::Box({1.8f, 0.8f, 4.4f}, {0, 0.6f, 0});
    std::shared_ptr<Mesh> cabin = Mesh::Box({1.6f, 0.6f, 2.2f}, {0, 1.3f, -0.3f});
    std::shared_ptr<Mesh> lamp = Mesh::Box({0.35f, 0.18f, 0.05f});
    // A thin sheet from the lamp forward, tipped down to meet the road some way ahead.
    std::shared_ptr<Mesh> beam = Mesh::Box({1.4f, 0.02f, 14.f}, {0, 0, 7.1f});
    std::array<std::shared_ptr<Material>, 5> paints{
        Paint("TrafficRed", "Standard", {0.72f, 0.12f, 0.1f}), Paint("TrafficWhite", "Standard", {0.86f, 0.86f, 0.84f}),
        Paint("TrafficBlue", "Standard", {0.15f, 0.3f, 0.62f}), Paint("TrafficYellow", "Standard", {0.9f, 0.72f, 0.15f}),
        Paint("TrafficGrey", "Standard", {0.38f, 0.4f, 0.43f})};
    std::shared_ptr<Material> glass = Paint("TrafficGlass", "Standard", {0.12f, 0.16f, 0.2f});
    std::shared_ptr<Material> lampFace = Paint("TrafficLamp", "Unlit/Color", {1.f, 0.96f, 0.82f});
    // See-through and after the solid world, so the road shows lit beneath it.
    std::shared_ptr<Material> beamLight = Paint("TrafficBeam", "Unlit/Color", {1.f, 0.93f, 0.7f, 0.28f}, 3000);
};

const Kit& TheKit() {
    static const Kit kit;
    return kit;
}

void Looks(GameObject* go, const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material) {
    go->AddComponent<MeshFilter>()->sharedMesh = mesh;
    go->AddComponent<MeshRenderer>()->set_sharedMaterials({material});
}

void TrafficCar(GameObject& go) {
    traffic::TrafficSpawner::CarModel(go);
    const Kit& kit = TheKit();
    // A colour by turn: the cars differ without a draw from the seeded random they drive by.
    static size_t next = 0;
    const auto& paint = kit.paints[next++ % kit.paints.size()];
    Looks(GameObject::Create("Paint", go.transform()), kit.body, paint);
    Looks(GameObject::Create("Cabin", go.transform()), kit.cabin, kit.glass);
    Transform* lights = nullptr;
    for (Transform* child : go.transform()->children())
        if (child->gameObject()->name == "NightLights") lights = child;
    if (!lights) return;
    for (Transform* lamp : lights->children()) {
        Looks(GameObject::Create("Face", lamp), kit.lamp, kit.lampFace);
        GameObject* beam = GameObject::Create("Beam", lamp);
        beam->transform()->set_localRotation(Quaternion::Euler(Vector3(4.5f, 0, 0)));
        Looks(beam, kit.beam, kit.beamLight);
    }
}

}  // namespace

Prefab TrafficCarPrefab() { return Prefab(&TrafficCar); }

}  // namespace scenes
