#include "scenes/RoadFerry.h"

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/media/Material.h"
#include "engine/media/Mesh.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/FerryGhat.h"
#include "game/driving/FerryManager.h"
#include "game/driving/TriggerPass.h"
#include "game/driving/RouteWorld.h"
#include "packages/rooms/NetView.h"

namespace scenes {

using namespace engine;
using namespace game;

namespace {

void Looks(GameObject* go, Vector3 size, Vector3 centre, Color color) {
    go->AddComponent<MeshFilter>()->sharedMesh = Mesh::Box(size, centre);
    auto material = std::make_shared<Material>("Standard");
    material->set_color(color);
    go->AddComponent<MeshRenderer>()->set_sharedMaterials({material});
}

GameObject* Placed(const std::string& name, const RouteBox& b, Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->set_position(b.center);
    go->transform()->set_rotation(Quaternion::Euler(Vector3(0, b.yaw, 0)));
    return go;
}

Transform* Dock(const std::string& name, const RoutePose& p, Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->set_position(p.position);
    go->transform()->set_rotation(Quaternion::Euler(Vector3(0, p.yaw, 0)));
    return go->transform();
}

FerryManager* BuildFerry(const RouteFerry& f, Transform* dockA, Transform* dockB) {
    const Color hull(0.85f, 0.85f, 0.88f), rail(0.7f, 0.15f, 0.12f);
    GameObject* ferry = GameObject::Create(f.name);
    ferry->transform()->set_position(dockA->position());
    ferry->transform()->set_rotation(dockA->rotation());
    auto* body = ferry->AddComponent<Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    // The deck the bus drives on, its top level with the piers, and a rail along each side.
    GameObject* deck = GameObject::Create("Deck", ferry->transform());
    auto* solid = deck->AddComponent<BoxCollider>();
    solid->size = f.deck;
    solid->center = {0.f, -0.5f * f.deck.y, 0.f};
    Looks(deck, f.deck, solid->center, hull);
    for (float side : {-1.f, 1.f}) {
        GameObject* r = GameObject::Create(side < 0 ? "RailLeft" : "RailRight", ferry->transform());
        auto* box = r->AddComponent<BoxCollider>();
        box->size = {0.4f, 1.2f, f.deck.z};
        box->center = {side * (0.5f * f.deck.x - 0.2f), 0.6f, 0.f};
        Looks(r, box->size, box->center, rail);
    }
    // The volume over the deck where vehicles count as on board.
    auto* onBoard = ferry->AddComponent<BoxCollider>();
    onBoard->isTrigger = true;
    onBoard->size = {f.deck.x - 1.f, 4.f, f.deck.z - 2.f};
    onBoard->center = {0.f, 2.f, 0.f};
    ferry->AddComponent<AudioSource>();
    // In a race the boarding and the countdown go to the room on this view.
    ferry->AddComponent<rooms::NetView>()->viewId = FerryManager::kViewId;
    auto* manager = ferry->AddComponent<FerryManager>();
    manager->ferryHorn = AudioClip::Create("FerryHorn", 3.f);
    // Docked at the first landing, ready for the crossing to the other.
    manager->pointA = dockA;
    manager->pointB = dockB;
    return manager;
}

}  // namespace

void BuildFerries(const RouteWorld& w) {
    // Every mother scene holds it: a bus that leaves a ferry passes through it on its way back
    // to the scene's root, so it never stays with the ferry's scene.
    GameObject::Create(FerryManager::kBackToBusName);
    for (const RouteFerry& f : w.ferries) {
        GameObject* harbour = GameObject::Create(f.name + "Harbour");
        GameObject* water = Placed("Water", f.water, harbour->transform());
        Looks(water, f.water.size, {}, Color(0.12f, 0.3f, 0.55f));
        Transform* docks[2] = {Dock("DockA", f.docks[0], harbour->transform()), Dock("DockB", f.docks[1], harbour->transform())};
        FerryManager* manager = BuildFerry(f, docks[0], docks[1]);
        for (int i = 0; i < 2; ++i) {
            GameObject* pier = Placed(std::string("Pier") + (i == 0 ? "A" : "B"), f.piers[i], harbour->transform());
            pier->AddComponent<BoxCollider>()->size = f.piers[i].size;
            Looks(pier, f.piers[i].size, {}, Color(0.45f, 0.38f, 0.3f));
            GameObject* landing = Placed(std::string("Landing") + (i == 0 ? "A" : "B"), f.landings[i], harbour->transform());
            auto* volume = landing->AddComponent<BoxCollider>();
            volume->size = f.landings[i].size;
            volume->isTrigger = true;
            auto* ghat = landing->AddComponent<FerryGhat>();
            ghat->pointA = docks[i];
            ghat->pointB = docks[1 - i];
            ghat->manager = manager;
            // The fee is paid in the landing's volume; paying it calls the ferry over.
            auto* pass = landing->AddComponent<TriggerPass>();
            pass->triggerPassType = TriggerPassType::FerryGhat;
            pass->tollName = f.landingNames[i];
            pass->amountToPay = f.fee;
            Ref<FerryGhat> call(ghat);
            pass->OnFerryCall.AddPersistentListener([call] {
                if (call) call->CheckFerryAvailbility();
            });
        }
    }
}

}  // namespace scenes
