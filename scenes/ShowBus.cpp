#include "scenes/ShowBus.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/media/Camera.h"
#include "engine/media/Light.h"
#include "engine/media/Material.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/RenderTexture.h"
#include "engine/ui/UI.h"
#include "game/player/GlobalData.h"
#include "game/player/catalog/BusData.h"
#include "scenes/BusModel.h"

namespace scenes {

using namespace engine;

namespace {

constexpr int kShowLayer = 29;  // the show stage's camera sees nothing else

void OnShowLayer(GameObject* go) {
    go->layer = kShowLayer;
    for (Transform* child : go->transform()->children()) OnShowLayer(child->gameObject());
}

}  // namespace

void AddShowBusPicture(GameObject& root, const game::Bus& bus) {
    // As tall as the stage leaves inside its margins; the picture as wide as the stage's shape.
    if (auto* rt = root.GetComponent<RectTransform>(); rt && rt->sizeDelta().y <= 0) rt->set_sizeDelta({rt->sizeDelta().x, 165});
    auto picture = std::make_shared<RenderTexture>(520, 200);
    GameObject* view = GameObject::Create("View", root.transform());
    view->AddComponent<RectTransform>()->FillParent();
    auto* image = view->AddComponent<RawImage>();
    image->texture = picture;
    image->raycastTarget = false;  // a picture: the panels over and beside it keep their taps

    // The rig hangs under the panel, so it goes with the show model; its camera sees it alone.
    GameObject* rig = GameObject::Create("ShowStage", root.transform());
    const BusShape shape = ShapeOf(bus);
    GameObject* body = GameObject::Create("Body", rig->transform());
    body->AddComponent<MeshFilter>()->sharedMesh = ShellMesh(bus.busID, shape);
    auto paint = std::make_shared<Material>("Standard");
    paint->name = "BusPaint";
    auto glass = std::make_shared<Material>("Standard");
    glass->name = "BusGlass";
    glass->set_color({0.8f, 0.9f, 1.f});
    if (!bus.skins.empty()) {
        paint->SetTexture("_MainTex", bus.skins.front().skinTexture);
        glass->SetTexture("_MainTex", bus.skins.front().glassTexture);
    }
    paint->SetFloat("_AddDirt", game::GlobalData::GetDirtData());
    body->AddComponent<MeshRenderer>()->set_sharedMaterials({paint, glass, glass});
    AddBusFittings(body, shape, nullptr);
    for (std::size_t i = 0; i < shape.wheels.size(); ++i) {
        GameObject* wheel = GameObject::Create("Wheel" + std::to_string(i), rig->transform());
        wheel->transform()->set_localPosition(shape.wheels[i] - Vector3(0, 0.3f, 0));
        DressWheel(wheel, shape);
    }
    GameObject* floor = GameObject::Create("Floor", rig->transform());
    floor->AddComponent<MeshFilter>()->sharedMesh = Mesh::Box({16, 0.1f, 22}, {0, -0.85f, 0});
    auto floorPaint = std::make_shared<Material>("Standard");
    floorPaint->set_color({0.3f, 0.32f, 0.36f});
    floor->AddComponent<MeshRenderer>()->set_sharedMaterials({floorPaint});

    GameObject* eye = GameObject::Create("ShowCamera", rig->transform());
    eye->transform()->set_localPosition({-7.5f, 2.6f, 8.5f});
    eye->transform()->LookAt(eye->transform()->parent()->TransformPoint({0, 0.9f, 0}));
    auto* cam = eye->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color(0.16f, 0.2f, 0.27f, 1.f);
    cam->fieldOfView = 34.f;
    cam->targetTexture = picture;
    cam->cullingMask = 1 << kShowLayer;
    GameObject* sun = GameObject::Create("ShowLight", rig->transform());
    sun->transform()->set_rotation(Quaternion::Euler(Vector3(40, 150, 0)));
    sun->AddComponent<Light>()->type = LightType::Directional;
    OnShowLayer(rig);
}

}  // namespace scenes
