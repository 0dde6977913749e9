#include "game/driving/CraneRapairingSystem.h"

#include <algorithm>

#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/CanvasGroup.h"
#include "game/driving/CraneHead.h"
#include "game/driving/DrivingControls.h"
#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"
#include "game/driving/HudAccess.h"
#include "game/driving/ScenePartLoader.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"

namespace game {

using namespace engine;
using hud::Ui;

namespace {

void LoadingPanel(bool shown) {
    auto* ui = Ui();
    if (ui && ui->sceneLoadingPanel) ui->sceneLoadingPanel->SetActive(shown);
}

void SetRepairRunning(bool on) {
    if (auto* gc = GameController::instance.get()) gc->isRepairRunning = on;
}

void HoldBus(vehicle::Vehicle* v, bool held) {
    if (!v) return;
    v->canControl = !held;
    if (auto* rb = v->Rigid()) rb->set_velocity(Vector3());
    if (held)
        v->KillEngine();
    else
        v->StartEngine();
}

std::string Text(Vector3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

}  // namespace

void CraneRapairingSystem::Awake() {
    if (craneFrontSide) initFrontHandPos = craneFrontSide->localPosition();
}

bool CraneRapairingSystem::SetCraneToBusPosition() {
    vehicle::Vehicle* bus = vehicle::VehicleManager::activePlayerVehicle();
    LoadingPanel(true);
    HoldBus(bus, true);
    Vector3 at = bus ? bus->transform()->position() : Vector3();
    transform()->set_position(at + Vector3(0.f, 100.f, 0.f));
    const Vector3 probes[] = {
        at + Vector3(offSetRange, 0.f, 0.f),
        at - Vector3(offSetRange, 0.f, 0.f),
        at - Vector3(0.f, 0.f, offSetRange),
        at + Vector3(0.f, 0.f, offSetRange),
    };
    for (const Vector3& p : probes) {
        RaycastHit hit;
        if (bus && Physics::Raycast(p, Vector3(0.f, -1.f, 0.f), hit, kProbeLength, layerMask,
                                    QueryTriggerInteraction::Ignore)) {
            transform()->set_position(hit.point);
            canControl = true;
            if (auto* cam = vehicle::VehicleManager::activePlayerCamera()) {
                currentCameraMode = cam->cameraMode;
                cam->ChangeCamera(vehicle::VehicleCamera::CameraMode::FIXED);
            }
            LoadingPanel(false);
            SetRepairRunning(true);
            return true;
        }
        Debug::Log("Not collided: " + Text(p));
    }
    HoldBus(bus, false);
    LoadingPanel(false);
    SetRepairRunning(false);
    return false;
}

void CraneRapairingSystem::Update() {
    if (!canControl) return;
    if (rotator && rotationInput) {
        Vector3 e = rotator->localEulerAngles();
        e.z += rotationInput->inputHorizontal() * rotationSpeed;
        rotator->set_localEulerAngles(e);
    }
    vehicle::Vehicle* bus = vehicle::VehicleManager::activePlayerVehicle();
    if (busIsUnderCrane && bus) bus->transform()->set_localPosition(Vector3());
    if (craneFrontSide && craneScaleInput) {
        Vector3 p = craneFrontSide->localPosition();
        bool againstBus = busIsUnderCrane || (craneHead && craneHead->collidedWithBus);
        float lo = againstBus ? 0.f : handOffSetMinLimit;
        p.z = std::clamp(p.z + craneScaleInput->inputVertical(), lo, handOffSetMaxLimit);
        craneFrontSide->set_localPosition(p);
    }
    if (busIsUnderCrane && bus && busRotation) {
        Vector3 e = bus->transform()->localEulerAngles();
        e.y += busRotation->inputHorizontal() * rotationSpeed;
        bus->transform()->set_localEulerAngles(e);
    }
}

void CraneRapairingSystem::AttachedToCrane() {
    if (busIsUnderCrane) return;
    vehicle::Vehicle* bus = vehicle::VehicleManager::activePlayerVehicle();
    if (!bus) {
        Debug::Log("Player Script is null");
        return;
    }
    bus->transform()->SetParent(Connector.get());
    bus->transform()->set_localPosition(Vector3());
    LoadingPanel(true);
    if (auto* rb = bus->Rigid()) rb->isKinematic = true;
    Invoke("AttachedToCrane", kHandOverSeconds, [this] {
        auto* gc = GameController::instance.get();
        auto* ui = Ui();
        if (ui && ui->attachToBusBtn) ui->attachToBusBtn->interactable = false;
        busIsUnderCrane = true;
        if (gc) {
            for (auto& o : gc->carStuffUI)
                if (o) o->SetActive(true);
            if (gc->busControllerUI) gc->busControllerUI->interactable = true;
        }
        LoadingPanel(false);
    });
}

void CraneRapairingSystem::ResetRotation() {
    vehicle::Vehicle* bus = vehicle::VehicleManager::activePlayerVehicle();
    if (!busIsUnderCrane || !bus) {
        Debug::Log("Can't get player bus script to reset it's rotation or currently bus is not the attached to the crane");
        return;
    }
    bus->transform()->set_rotation(Quaternion::Euler(Vector3()));
    Debug::Log("Rota: " + Text(bus->transform()->eulerAngles()));
}

void CraneRapairingSystem::FinishRepair() {
    finishing_ = vehicle::VehicleManager::activePlayerVehicle();
    LoadingPanel(true);
    if (finishing_)
        if (auto* rb = finishing_->Rigid()) rb->isKinematic = false;
    if (auto* cam = vehicle::VehicleManager::activePlayerCamera()) cam->ChangeCamera(currentCameraMode);
    Invoke("FinishRepair", kHandOverSeconds, [this] { HandOver(); });
}

void CraneRapairingSystem::HandOver() {
    vehicle::Vehicle* bus = finishing_.get();
    if (bus) bus->transform()->SetParent(nullptr);
    busIsUnderCrane = false;
    transform()->set_position(kParkedPosition);
    if (craneFrontSide) craneFrontSide->set_localPosition(initFrontHandPos);
    ShowDrivingControls(GameController::instance.get(), true);
    LoadingPanel(false);
    SetRepairRunning(false);
    HoldBus(bus, false);
    finishing_ = nullptr;
    // The bus may hang somewhere else now: volumes it left while held take their sub-scene out.
    for (ScenePartLoader* part : FindObjectsOfType<ScenePartLoader>(false)) part->RetestAfterRepair();
    gameObject()->SetActive(false);
    if (onRepairFinished) onRepairFinished();
}

}  // namespace game
