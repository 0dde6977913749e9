#include "scenes/ShowBus.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/Engine.h"
#include "engine/media/Camera.h"
#include "engine/media/Light.h"
#include "engine/media/Material.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/RenderTexture.h"
#include "engine/ui/CanvasLayout.h"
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

// The picture drawn at the shape the screen gives its panel, so the bus is never stretched;
// a narrower panel opens the lens so the bus still fits across it.
constexpr float kWidestLens = 34.f, kFramedAspect = 2.1f;

class ShowPictureFit : public MonoBehaviour {
public:
    Ref<RawImage> image;
    Ref<Camera> eye;

    void LateUpdate() override {
        if (!image || !eye) return;
        const Rect r = CanvasLayout::ScreenRect(image->rectTransform());
        if (r.width < 2 || r.height < 2) return;
        const int w = std::clamp(static_cast<int>(std::lround(r.width)), 16, 2048);
        const int h = std::clamp(static_cast<int>(std::lround(r.height)), 16, 2048);
        const auto& now = eye->targetTexture;
        if (now && now->width() == w && now->height() == h) return;
        auto picture = std::make_shared<RenderTexture>(w, h);
        eye->targetTexture = picture;
        image->texture = picture;
        const float aspect = static_cast<float>(w) / static_cast<float>(h);
        const float half = std::tan(kWidestLens * 0.5f * 3.14159265f / 180.f) * std::max(1.f, kFramedAspect / aspect);
        eye->fieldOfView = 2.f * std::atan(half) * 180.f / 3.14159265f;
    }
};

}  // namespace

void AddShowBusPicture(GameObject& root, const game::Bus& bus) {
    // The picture fills the stage, which holds nothing else.
    if (Transform* stage = root.transform()->parent())
        if (auto* column = stage->gameObject()->GetComponent<LayoutGroup>()) column->set_enabled(false);
    if (auto* rt = root.GetComponent<RectTransform>()) rt->FillParent();
    auto picture = std::make_shared<RenderTexture>(520, 200);  // until the screen gives the panel its size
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
    // Further off for a longer bus, so each fills the picture alike.
    eye->transform()->set_localPosition(Vector3(-7.5f, 2.6f, 8.5f) * std::max(1.f, bus.length / 11.5f));
    // A little ahead of the middle: the nearer front looks the larger, so the bus sits centred.
    eye->transform()->LookAt(eye->transform()->parent()->TransformPoint({0, 0.9f, 0.12f * bus.length}));
    auto* cam = eye->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color(0.16f, 0.2f, 0.27f, 1.f);
    cam->fieldOfView = 34.f;
    cam->targetTexture = picture;
    cam->cullingMask = 1 << kShowLayer;
    auto* fit = view->AddComponent<ShowPictureFit>();
    fit->image = image;
    fit->eye = cam;
    GameObject* sun = GameObject::Create("ShowLight", rig->transform());
    sun->transform()->set_rotation(Quaternion::Euler(Vector3(40, 150, 0)));
    sun->AddComponent<Light>()->type = LightType::Directional;
    OnShowLayer(rig);
}

}  // namespace scenes
