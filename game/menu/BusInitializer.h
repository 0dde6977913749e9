#pragma once
// On every show model of a bus (the garage's and the menu's): dresses it with the gallery skin,
// the dirt and the selected bumper and headlight, carries the mounts the garage previews use,
// and puts the catalogue skin back when a gallery skin is removed.
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/Material.h"
#include "engine/media/Renderer.h"
#include "game/player/catalog/BusData.h"
#include "game/player/catalog/GarageSO.h"

namespace game {

class BusInitializer : public engine::MonoBehaviour {
public:
    std::string busId;
    engine::Ref<engine::Renderer> busRenderer;
    std::vector<std::shared_ptr<engine::Material>> target;
    int skinIndex = 0, glassIndex = 1;
    bool multiGlass = false;
    int glassIndex2 = 2;
    engine::Ref<engine::Transform> bumperSpawnPos;
    std::shared_ptr<BumperData> bumperData;
    std::shared_ptr<GarageSOBumper> bumperSO;
    engine::Ref<engine::GameObject> spawnedBumper;
    std::vector<engine::Ref<engine::Transform>> wheelsPos;
    std::vector<engine::Ref<engine::GameObject>> spawnedWheels;
    engine::Ref<engine::Transform> lightSpawnPos;
    std::shared_ptr<GarageSOLight> lightSO;
    engine::Ref<engine::GameObject> spawnedLight;
    std::vector<Bus> buses;

    void Awake() override;

    void Initialize();
    void UpdateProps() {
        SetBumper();
        SetLight();
    }
    void SetBumper();
    void SetLight();
    void PickImage(int maxSize, const std::string& path, bool isBody);
    void AddDirt(float amount);
    void RemoveDirt();
    void AddDirtTest();
    void ResetSkin();

    // The bumper copy posed by the table entry of `pose` (none keeps the model's placement);
    // the preview turns it in the world, the dressing under its mount.
    void FitBumper(const GarageItemModel& item, const BumperData::Bumper* pose, bool worldRotation = false);

private:
    std::shared_ptr<engine::Material> Slot(int index) const;
};

}  // namespace game
