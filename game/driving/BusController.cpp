#include "game/driving/BusController.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/driving/GameController.h"
#include "game/driving/GameUIController.h"
#include "game/multiplayer/RacerPositionController.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "packages/rooms/NetView.h"
#include "packages/rooms/RoomClient.h"
#include "packages/tween/Tweens.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleCamera.h"
#include "packages/vehicle/VehicleManager.h"

namespace game {

using namespace engine;

namespace {

bool FirstPerson() {
    auto* cam = vehicle::VehicleManager::activePlayerCamera();
    return cam && cam->cameraMode == vehicle::VehicleCamera::CameraMode::FPS;
}

void SetSlot(std::vector<std::shared_ptr<Material>>& slots, int index, std::shared_ptr<Material> m) {
    if (index >= 0 && index < static_cast<int>(slots.size())) slots[static_cast<size_t>(index)] = std::move(m);
}

std::shared_ptr<Material> Slot(const std::vector<std::shared_ptr<Material>>& slots, int index) {
    return index >= 0 && index < static_cast<int>(slots.size()) ? slots[static_cast<size_t>(index)] : nullptr;
}

}  // namespace

void BusController::Start() {
    if (GlobalData::GAME_MODE_TYPE != GameMode::Multiplayer) AddSkin();
    if (auto* view = GetComponent<rooms::NetView>()) {
        Ref<BusController> self = this;
        view->On("CompleteJourney", [self](const rooms::CallInfo& info, const rooms::Args& a) {
            // The name is the one the service stamped on the call.
            if (!self) return;
            const auto* claimed = a.empty() ? nullptr : std::get_if<std::string>(&a[0]);
            self->CompleteJourney(info.local ? (claimed ? *claimed : std::string()) : info.senderName);
        });
    }
}

void BusController::Assign() {
    if (busRenderer) busRenderer->set_materials(target);
}

void BusController::AddSkin() {
    fpsGlass = FpsMaterial ? std::make_shared<Material>(*FpsMaterial) : std::make_shared<Material>();
    init = true;
    int used = -1;
    for (size_t i = 0; i < GlobalData::customSkins.size() && !busID.empty(); ++i) {
        const auto& skin = GlobalData::customSkins[i];
        if (skin.cutsomSkinBusId != busID) continue;
        if (skin.bodyTexture) skinTexture = skin.bodyTexture;
        if (skin.glassTexture) glassTexture = skin.glassTexture;
        used = static_cast<int>(i);
        break;
    }
    target = busRenderer ? busRenderer->materials() : std::vector<std::shared_ptr<Material>>{};
    if (auto m = Slot(target, skinIndex)) m->SetTexture("_MainTex", skinTexture);
    if (auto m = Slot(target, glassIndex)) m->SetTexture("_MainTex", glassTexture);
    fpsGlass->SetTexture("_MainTex", glassTexture);
    if (multiGlass)
        if (auto m = Slot(target, glassIndex2)) m->SetTexture("_MainTex", glassTexture);
    backup = Slot(target, skinIndex);
    glassMaterial = Slot(target, glassIndex);
    if (rainSkinMaterial) rainSkinMaterial->SetTexture("_MainTex", skinTexture);
    if (rainGlassMaterial) rainGlassMaterial->SetTexture("_MainTex", glassTexture);
    Assign();
    AddDirt();
    if (!Global::hasSeasonPass && used >= 0) GlobalData::RemoveCustomSkin(used);
}

void BusController::AddSkinBody(std::shared_ptr<Texture> texture) {
    fpsGlass = FpsMaterial ? std::make_shared<Material>(*FpsMaterial) : std::make_shared<Material>();
    initS = true;
    target = busRenderer ? busRenderer->materials() : std::vector<std::shared_ptr<Material>>{};
    if (texture) {
        if (auto m = Slot(target, skinIndex)) m->SetTexture("_MainTex", texture);
        if (rainSkinMaterial) rainSkinMaterial->SetTexture("_MainTex", texture);
    }
    backup = Slot(target, skinIndex);
    glassMaterial = Slot(target, glassIndex);
    Assign();
    AddDirt();
}

void BusController::AddSkinGlass(std::shared_ptr<Texture> texture) {
    fpsGlass = FpsMaterial ? std::make_shared<Material>(*FpsMaterial) : std::make_shared<Material>();
    initG = true;
    target = busRenderer ? busRenderer->materials() : std::vector<std::shared_ptr<Material>>{};
    if (texture) {
        if (auto m = Slot(target, glassIndex)) m->SetTexture("_MainTex", texture);
        fpsGlass->SetTexture("_MainTex", texture);
        if (multiGlass)
            if (auto m = Slot(target, glassIndex2)) m->SetTexture("_MainTex", texture);
        if (rainGlassMaterial) rainGlassMaterial->SetTexture("_MainTex", texture);
    }
    backup = Slot(target, skinIndex);
    glassMaterial = Slot(target, glassIndex);
    Assign();
    AddDirt();
}

void BusController::FixedUpdate() {
    if (GlobalData::currentWeatherMode != WeatherMode::Rain || !wheelParticle) return;
    float kmh = controller ? controller->speed() : 0.f;
    if (isRaining()) {
        if (kmh > 5.f && !flag) {
            wheelParticle->Play();
            flag = true;
        } else if (kmh < 5.f && flag) {
            wheelParticle->Stop();
            flag = false;
        }
    } else if (flag) {
        wheelParticle->Stop();
        flag = false;
    }
}

void BusController::AddDirt() {
    if (GlobalData::GAME_MODE_TYPE == GameMode::Multiplayer) return;
    if (auto m = Slot(target, skinIndex)) m->SetFloat("_AddDirt", GlobalData::GetDirtData());
}

void BusController::AddDirtMP(float dirt) {
    if (auto m = Slot(target, skinIndex)) m->SetFloat("_AddDirt", dirt);
}

void BusController::CompleteJourneyRPC() {
    auto* view = GetComponent<rooms::NetView>();
    if (!view) return;
    std::string nickname = view->Client() ? view->Client()->NickName() : std::string();
    view->Call("CompleteJourney", rooms::Target::All, {nickname});
}

void BusController::CompleteJourney(const std::string& nickname) {
    if (RacerPositionController::instance) RacerPositionController::instance->AddRacer(nickname);
}

void BusController::RemoveDirt(float reduceValue) {
    Debug::Log("Dirt removed");
    auto m = Slot(target, skinIndex);
    float now = m ? m->GetFloat("_AddDirt") : GlobalData::GetDirtData();
    float left = std::max(now - reduceValue, 0.f);
    if (m) m->SetFloat("_AddDirt", left);
    GlobalData::SetDirtData(left);
}

void BusController::ChangeMaterial(bool On) {
    if (On) {
        SetSlot(target, skinIndex, rainSkinMaterial);
        SetSlot(target, glassIndex, rainGlassMaterial);
        Assign();
        return;
    }
    if (GlobalData::GAME_MODE_TYPE == GameMode::Multiplayer) {
        if (!initS) AddSkinBody(nullptr);
        if (!initG) AddSkinGlass(nullptr);
    } else if (!init) {
        AddSkin();
        return;
    }
    SetSlot(target, skinIndex, backup);
    SetSlot(target, glassIndex, FirstPerson() ? fpsGlass : glassMaterial);
    Assign();
}

void BusController::FpsGlass(bool On) {
    if (isRaining()) {
        SetSlot(target, skinIndex, rainSkinMaterial);
        SetSlot(target, glassIndex, rainGlassMaterial);
    } else {
        SetSlot(target, skinIndex, backup);
        SetSlot(target, glassIndex, On ? fpsGlass : glassMaterial);
    }
    Assign();
}

void BusController::WiperSystem(bool On) {
    SetBool("Wiper", On);
    wiper = On;
    if (!On || isRaining()) WiperShader(On);
}

void BusController::WiperShader(bool On) {
    if (!rainGlassMaterial) return;
    if (On && isRaining())
        tween::Tweens::Float(rainGlassMaterial, "_WipeAlpha", -0.05f, 5.f);
    else if (!On)
        tween::Tweens::Float(rainGlassMaterial, "_WipeAlpha", 0.f, 5.f);
}

void BusSystem::Start() {
    if (GlobalData::GAME_MODE_TYPE == GameMode::Multiplayer) pv = GetComponent<rooms::NetView>();
    audioSource = GetComponent<AudioSource>();
    if (shadowObject) {
        int vdo = PlayerPrefs::GetInt("VDO", 1);
        shadowObject->SetActive(vdo == 0 || vdo == 1);
    }
    if (GlobalData::GAME_MODE_TYPE != GameMode::Multiplayer) {
        FitCharm();
        FitBumper();
        FitLight();
        FitFuel();
    }
    FitHorn();
    bus = GetComponent<BusController>();
    ListenToRemoteCalls();
}

int BusSystem::OwnViewId() const { return pv ? static_cast<int>(pv->viewId) : 0; }

namespace {

// A call for one bus is taken only from the player who drives it: the others' devices must not
// sound or light someone else's bus.
bool FromOwner(const rooms::NetView& view, const rooms::CallInfo& info) {
    return info.local || (view.ownerActor != 0 && info.senderActor == view.ownerActor);
}

template <class T>
const T* Arg(const rooms::Args& a, size_t i) {
    return i < a.size() ? std::get_if<T>(&a[i]) : nullptr;
}

}  // namespace

void BusSystem::ListenToRemoteCalls() {
    if (GlobalData::GAME_MODE_TYPE != GameMode::Multiplayer || !pv) return;
    Ref<BusSystem> self = this;
    Ref<rooms::NetView> view = pv;
    auto flagAndId = [self, view](void (BusSystem::*run)(bool, int)) {
        return [self, view, run](const rooms::CallInfo& info, const rooms::Args& a) {
            const bool* flag = Arg<bool>(a, 0);
            const std::int64_t* id = Arg<std::int64_t>(a, 1);
            if (!self || !view || !flag || !id || !FromOwner(*view, info)) return;
            (self.get()->*run)(*flag, static_cast<int>(*id));
        };
    };
    pv->On("HornRPC", flagAndId(&BusSystem::HornRPC));
    pv->On("DeeperRPC", flagAndId(&BusSystem::DeeperRPC));
    pv->On("SetHornRPC", [self, view](const rooms::CallInfo& info, const rooms::Args& a) {
        const std::int64_t* index = Arg<std::int64_t>(a, 0);
        const std::int64_t* id = Arg<std::int64_t>(a, 1);
        if (!self || !view || !index || !id || !FromOwner(*view, info)) return;
        self->SetHornRPC(static_cast<int>(*index), static_cast<int>(*id));
    });
}

void BusSystem::DeeperRPC(bool on, int viewID) {
    if (viewID == OwnViewId()) DeeperLocal(on);
}

void BusSystem::HornRPC(bool play, int viewID) {
    if (viewID == OwnViewId()) HornLocal(play);
}

void BusSystem::SetHornRPC(int index, int viewID) {
    if (viewID != OwnViewId() || !hornSO || index < 0 || index >= static_cast<int>(hornSO->items.size())) return;
    if (const auto& clip = hornSO->items[static_cast<size_t>(index)].itemAudio) horn = clip;
}

void BusSystem::FitCharm() {
    const auto* item = charmSO ? charmSO->Find(PlayerPrefs::GetString("charm", "")) : nullptr;
    if (item && item->itemPrefab && charmSpawnPos) Instantiate(item->itemPrefab, charmSpawnPos.get());
}

void BusSystem::FitBumper() {
    if (!bumperSpawnPos || !bumperSO) return;
    const std::string id = PlayerPrefs::GetString("bumper", "");
    const auto* item = bumperSO->Find(id);
    if (!item || !item->itemPrefab) return;
    GameObject* fitted = Instantiate(item->itemPrefab, bumperSpawnPos.get());
    // Without a pose for this model the template keeps its own.
    const auto* pose = bumperData ? bumperData->Find(id) : nullptr;
    if (!pose) return;
    fitted->transform()->set_localPosition(pose->pos);
    fitted->transform()->set_localRotation(Quaternion::Euler(Vector3(-90, 90, 0)));
    fitted->transform()->set_localScale(pose->size);
}

void BusSystem::FitLight() {
    if (!PlayerPrefs::HasKey("headlight") || !lightPos || !lightSO) return;
    const auto* item = lightSO->Find(PlayerPrefs::GetString("headlight"));
    if (item && item->itemPrefab) Instantiate(item->itemPrefab, lightPos.get());
}

void BusSystem::FitFuel() {
    if (!PlayerPrefs::HasKey("fuel") || !fuelSO) return;
    const auto* item = fuelSO->Find(PlayerPrefs::GetString("fuel"));
    if (!item || item->itemTankSize == 0) return;
    vehicle::Vehicle* v = vehicle::VehicleManager::activePlayerVehicle();
    if (!v) v = controller.get();
    // The tank's capacity stays: the amount may be more than it.
    if (v) v->fuelTank = static_cast<float>(item->itemTankSize);
}

void BusSystem::FitHorn() {
    if (!PlayerPrefs::HasKey("horn") || !hornSO) return;
    const std::string id = PlayerPrefs::GetString("horn");
    const auto* item = hornSO->Find(id);
    if (!item || !item->itemAudio) return;
    horn = item->itemAudio;
    // Only the driver's own device tells the others which horn its bus has.
    if (GlobalData::GAME_MODE_TYPE == GameMode::Multiplayer && pv && pv->IsMine())
        pv->Call("SetHornRPC", rooms::Target::All, {std::int64_t{hornSO->IndexOf(id)}, std::int64_t{OwnViewId()}});
}

void BusSystem::Deeper(bool on) {
    if (GlobalData::GAME_MODE_TYPE == GameMode::Multiplayer && pv && pv->IsMine()) {
        pv->Call("DeeperRPC", rooms::Target::All, {on, std::int64_t{OwnViewId()}});
        return;
    }
    DeeperLocal(on);
}

void BusSystem::DeeperLocal(bool on) {
    if (on) {
        if (Projector) Projector->SetActive(true);
        if (beemlight) beemlight->set_enabled(true);
        if (lightMaterial) lightMaterial->set_color(controller && controller->lowBeamHeadlightsOn ? busLightOn : busLightOff);
    } else {
        if (Projector) Projector->SetActive(false);
        if (beemlight) beemlight->set_enabled(false);
    }
}

void BusSystem::Horn(bool play) {
    if (GlobalData::GAME_MODE_TYPE == GameMode::Multiplayer && pv && pv->IsMine()) {
        pv->Call("HornRPC", rooms::Target::All, {play, std::int64_t{OwnViewId()}});
        return;
    }
    HornLocal(play);
}

void BusSystem::HornLocal(bool play) {
    if (!audioSource) return;
    if (play) {
        audioSource->volume = volume;
        audioSource->clip = horn;
        audioSource->Play();
    } else {
        audioSource->Stop();
    }
}

void BusSystem::Revarse(bool play) {
    if (!audioSource) return;
    if (play) {
        audioSource->volume = 0.5f;
        audioSource->clip = revarse;
        audioSource->Play();
    } else {
        audioSource->Stop();
    }
}

void BusSystem::FpsView(bool on) {
    for (auto& o : toEnable)
        if (o) o->SetActive(on);
    for (auto& o : toDisable)
        if (o) o->SetActive(!on);
    if (bus) bus->FpsGlass(on);
}

void BusSystem::FpsCamSwitch(bool on) {
    if (FPSObject) tween::Tweens::LocalMove(FPSObject, on ? classicFPS : modernFPS, 1.f);
}

namespace {

void StopAndShowCrash(vehicle::Vehicle* v) {
    if (!v) return;
    v->KillEngine();
    if (auto* rb = v->Rigid()) rb->set_velocity(Vector3());
    auto* gc = GameController::instance.get();
    auto* ui = gc ? gc->gameUIController.get() : nullptr;
    if (!ui || !ui->busCrashUI) return;
    if (ui->popupParent) ui->popupParent->SetActive(true);  // every popup stands on this layer
    ui->busCrashUI->SetActive(true);
}

}  // namespace

void Buscrush::OnTriggerEnter(Collider* other) {
    if (other->layer() != busLayer) return;
    StopAndShowCrash(vehicle::VehicleManager::activePlayerVehicle());
}

void Crush::OnTriggerEnter(Collider* other) {
    if (other->layer() != busLayer) return;
    targetedVehicles = other->GetComponentInParent<vehicle::Vehicle>();
    StopAndShowCrash(targetedVehicles.get());
}

}  // namespace game
