#include "scenes/RouteFastTravel.h"

#include <cmath>

#include "engine/media/Material.h"
#include "engine/media/Mesh.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "game/driving/FastTravelController.h"
#include "game/driving/FastTravelTrigger.h"
#include "game/driving/GameController.h"
#include "game/player/catalog/CatalogLoader.h"

namespace scenes {

using namespace engine;
using namespace game;

namespace {

float YawAt(const RouteWorld& w, size_t i) {
    size_t a = i > 0 ? i - 1 : 0, b = std::min(i + 1, w.nodes.size() - 1);
    Vector3 d = w.nodes[b] - w.nodes[a];
    return std::atan2(d.x, d.z) * 57.29578f;
}

float OutboundOffset(const RouteWorld& w) {
    for (const auto& lane : w.lanes)
        if (lane.direction > 0) return lane.offset;
    return 0.f;
}

}  // namespace

void AddFastTravel(GameObject* hub, const RouteWorld& w) {
    auto* arrival = hub->AddComponent<FastTravelController>();
    arrival->allBuses = CatalogLoader::Buses();
    if (auto* gc = hub->GetComponent<GameController>()) gc->fastTravelController = arrival;
    if (w.nodes.size() < 3) return;

    // Across the road a few kilometres out of the terminal, past the first stop.
    size_t at = 1;
    for (float along = 0.f; at + 1 < w.nodes.size() && along < 3000.f; ++at) along += (w.nodes[at] - w.nodes[at - 1]).magnitude();
    GameObject* go = GameObject::Create("FastTravel");
    go->transform()->set_position(w.nodes[at] + Vector3(0, 3.f, 0));
    go->transform()->set_rotation(Quaternion::Euler(Vector3(0, YawAt(w, at), 0)));
    auto* box = go->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {w.roadWidth, 6.f, 4.f};
    auto* trigger = go->AddComponent<FastTravelTrigger>();
    // The sign that says the shortcut is closed; opened on the linked routes.
    GameObject* sign = GameObject::Create("ShortcutClosed", go->transform());
    sign->transform()->set_localPosition({0.5f * w.roadWidth + 1.5f, 0, 0});
    sign->AddComponent<MeshFilter>()->sharedMesh = Mesh::Box({0.3f, 2.f, 2.f}, {});
    auto red = std::make_shared<Material>();
    red->set_color({0.85f, 0.2f, 0.15f});
    sign->AddComponent<MeshRenderer>()->set_sharedMaterials({red});
    trigger->thingsToDisable.push_back(sign);

    const auto* link = FastTravelTrigger::LinkFor(w.terminalId, w.routeId);
    auto catalogue = CatalogLoader::Terminals();
    if (!link || !catalogue || link->terminal >= static_cast<int>(catalogue->terminals.size())) return;
    const auto& routes = catalogue->terminals[static_cast<size_t>(link->terminal)].availableRoutes;
    if (link->route >= static_cast<int>(routes.size())) return;
    const Route& target = routes[static_cast<size_t>(link->route)];
    trigger->motherSceneName = target.motherSceneName;
    if (!target.subScenesNames.empty()) trigger->subSceneName = target.subScenesNames.front();
    // Arrival on the new route's outbound lane, a little way out of its terminal.
    auto there = RouteWorld::ForMotherScene(target.motherSceneName);
    if (there && there->nodes.size() > 3) {
        trigger->spawnPos = there->LanePoint(2, OutboundOffset(*there)) + Vector3(0, 0.5f, 0);
        trigger->spawnRot = {0, YawAt(*there, 2), 0};
    }
}

}  // namespace scenes
