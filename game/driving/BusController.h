#pragma once
// On every drivable bus model: BusController gives the bus its look (paint and glass, a gallery
// skin, dirt, rain materials, the first-person glass) and drives the cab animations; BusSystem
// works the horn, the high beam, the reversing beeper and the first-person view.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/Animator.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/media/Material.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/ParticleSystem.h"
#include "engine/media/SkinnedMeshRenderer.h"
#include "engine/media/Texture.h"
#include "game/player/catalog/GarageSO.h"
#include "packages/rooms/NetView.h"
#include "engine/ui/RectTransform.h"

namespace vehicle {
class Vehicle;
}

namespace game {

class BusController : public engine::MonoBehaviour {
public:
    std::shared_ptr<engine::Texture> skinTexture, glassTexture;
    std::shared_ptr<engine::Material> skinMaterial, glassMaterial, rainSkinMaterial, rainGlassMaterial, FpsMaterial;
    std::shared_ptr<engine::Material> fpsGlass;
    bool multiGlass = false;
    int skinIndex = 0, glassIndex = 1, glassIndex2 = 2;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Renderer> busRenderer;
    std::vector<std::shared_ptr<engine::Material>> target;
    engine::Ref<engine::ParticleSystem> wheelParticle;
    engine::Ref<vehicle::Vehicle> controller;
    bool wiper = false;
    bool init = false, initS = false, initG = false;
    std::shared_ptr<engine::Material> backup;
    bool flag = false;
    // The catalogue bus this model is (set on the template): its gallery skin is the one worn,
    // whichever bus the preference selects.
    std::string busID;

    void Start() override;
    // The wheel spray in the rain.
    void FixedUpdate() override;

    void AddSkin();
    // A race's received looks, body first and then glass; none keeps the texture on the bus.
    void AddSkinBody(std::shared_ptr<engine::Texture> texture);
    void AddSkinGlass(std::shared_ptr<engine::Texture> texture);
    void AddDirt();
    void RemoveDirt(float reduceValue);
    // Races: the owner's dirt on a networked bus; the finish told to every client of the room.
    void AddDirtMP(float dirt);
    void CompleteJourneyRPC();
    void CompleteJourney(const std::string& nickname);
    void ChangeMaterial(bool On);
    void FpsGlass(bool On);
    void WiperSystem(bool On);
    // The wiper's sweep on the rain glass: only while it rains when switched on.
    void WiperShader(bool On);
    void FanSystem(bool On) { SetBool("Fan", On); }
    void MainDoor(bool On) { SetBool("Door", On); }
    void SideDoor(bool On) { SetBool("SideDoor", On); }

    // Whether it rains now: the weather's answer once it stands in the scene.
    static inline std::function<bool()> isRaining = [] { return false; };

private:
    void SetBool(const char* name, bool value) {
        if (animator) animator->SetBool(name, value);
    }
    void Assign();
};

class BusSystem : public engine::MonoBehaviour {
public:
    engine::Ref<engine::GameObject> Projector;
    engine::Ref<engine::Renderer> beemlight;
    float volume = 1.f;
    engine::Ref<engine::AudioSource> audioSource;
    std::shared_ptr<engine::AudioClip> horn, revarse;
    std::vector<engine::Ref<engine::GameObject>> toEnable, toDisable;
    // The cab's screen, where the GPS screen goes in the first-person view.
    engine::Ref<engine::RectTransform> gpsObject;
    engine::Ref<engine::GameObject> shadowObject;
    engine::Ref<engine::Transform> FPSObject;
    engine::Vector3 modernFPS, classicFPS;
    std::shared_ptr<engine::Material> lightMaterial;
    engine::Color busLightOn = engine::Color(255, 255, 255, 1), busLightOff = engine::Color(255, 255, 255, 1);
    engine::Ref<vehicle::Vehicle> controller;
    engine::Ref<BusController> bus;
    // The garage accessories fitted when the bus starts, from the selected items.
    std::shared_ptr<GarageSOHorn> hornSO;
    engine::Ref<engine::Transform> charmSpawnPos, bumperSpawnPos, lightPos;
    std::shared_ptr<GarageSOCharm> charmSO;
    std::shared_ptr<GarageSOBumper> bumperSO;
    std::shared_ptr<GarageSOLight> lightSO;
    std::shared_ptr<GarageSOFuel> fuelSO;
    std::shared_ptr<BumperData> bumperData;
    // The bus's networked view in a race (none outside one).
    engine::Ref<rooms::NetView> pv;

    void Start() override;
    void Deeper(bool on);
    void Horn(bool play);
    void DeeperLocal(bool on);
    void HornLocal(bool play);
    // What the other devices' copies of a bus run, for this bus's view id only.
    void DeeperRPC(bool on, int viewID);
    void HornRPC(bool play, int viewID);
    void SetHornRPC(int index, int viewID);
    void Revarse(bool play);
    void FpsView(bool on);
    void FpsCamSwitch(bool on);

private:
    int OwnViewId() const;
    void ListenToRemoteCalls();
    void FitCharm();
    void FitBumper();
    void FitLight();
    void FitFuel();
    void FitHorn();
};

// Crash volumes of a scene hazard: Buscrush stops the player's bus, Crush the vehicle that hit it;
// both show the bus-crash panel.
class Buscrush : public engine::MonoBehaviour {
public:
    int busLayer = 8;
    void OnTriggerEnter(engine::Collider* other) override;
};

class Crush : public engine::MonoBehaviour {
public:
    engine::Ref<vehicle::Vehicle> targetedVehicles;
    int busLayer = 8;
    void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace game
