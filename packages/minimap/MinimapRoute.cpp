#include "packages/minimap/MinimapRoute.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/media/Material.h"
#include "engine/media/Mesh.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "engine/core/Transform.h"
#include "packages/minimap/RoadGraph.h"

namespace minimap {

void MinimapRoute::StartCalculation() {
    calculating_ = true;
    Calculate();
}

void MinimapRoute::StopCalculation() {
    calculating_ = false;
    line_.clear();
    Draw();
}

void MinimapRoute::Draw() {
    if (lineLayer < 0) return;
    if (!drawn_) {
        engine::GameObject* go = engine::GameObject::Create("RouteLine");
        go->layer = lineLayer;
        go->AddComponent<engine::MeshFilter>();
        auto material = std::make_shared<engine::Material>("Unlit");
        material->set_color(lineColor);
        go->AddComponent<engine::MeshRenderer>()->set_sharedMaterials({material});
        drawn_ = go;
    }
    engine::GameObject* go = drawn_.get();
    go->SetActive(line_.size() >= 2);
    if (line_.size() < 2) return;
    std::vector<engine::Vector3> raised = line_;
    for (auto& p : raised) p.y = lineHeight;
    go->GetComponent<engine::MeshFilter>()->sharedMesh = engine::Mesh::Strip(raised, lineWidth);
}

void MinimapRoute::OnDestroy() {
    if (drawn_) engine::Object::Destroy(drawn_.get());
}

float MinimapRoute::routeLength() const { return RoadGraph::Length(line_); }

void MinimapRoute::Calculate() {
    sinceLast_ = 0.f;
    ++calculations_;
    line_.clear();
    engine::Transform* from = startingPoint.get();
    engine::Transform* to = destinationPoint.get();
    if (!roadGraph || !from || !to) return Draw();
    line_ = roadGraph->FindRoute(from->position(), to->position());
    Draw();
}

void MinimapRoute::Update() {
    if (!calculating_) return;
    sinceLast_ += engine::Time::deltaTime;
    if (sinceLast_ >= recalculateInterval) Calculate();
}

}  // namespace minimap
