#include "game/menu/BusInitializer.h"

#include <algorithm>

#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "packages/gallery/PhotoGallery.h"

namespace game {

using namespace engine;

void BusInitializer::Awake() {
    Initialize();
    SetBumper();
    SetLight();
}

std::shared_ptr<Material> BusInitializer::Slot(int index) const {
    return index >= 0 && index < static_cast<int>(target.size()) ? target[static_cast<size_t>(index)] : nullptr;
}

void BusInitializer::Initialize() {
    target = busRenderer ? busRenderer->materials() : std::vector<std::shared_ptr<Material>>{};
    auto find = [this] {
        return std::find_if(GlobalData::customSkins.begin(), GlobalData::customSkins.end(),
                            [this](const BusCustomSkin& s) { return s.cutsomSkinBusId == busId; });
    };
    if (Global::hasSeasonPass) {
        const std::string body = "btp_" + busId, glass = "gtp_" + busId;
        if (find() == GlobalData::customSkins.end() && (PlayerPrefs::HasKey(body) || PlayerPrefs::HasKey(glass)))
            GlobalData::customSkins.push_back(BusCustomSkin{busId, nullptr, nullptr});
        if (PlayerPrefs::HasKey(body) && !find()->bodyTexture) PickImage(2048, PlayerPrefs::GetString(body), true);
        if (PlayerPrefs::HasKey(glass) && !find()->glassTexture) PickImage(2048, PlayerPrefs::GetString(glass), false);
    }
    auto entry = find();
    if (entry != GlobalData::customSkins.end()) {
        if (entry->bodyTexture)
            if (auto m = Slot(skinIndex)) m->SetTexture("_MainTex", entry->bodyTexture);
        if (entry->glassTexture) {
            if (auto m = Slot(glassIndex)) m->SetTexture("_MainTex", entry->glassTexture);
            if (multiGlass)
                if (auto m = Slot(glassIndex2)) m->SetTexture("_MainTex", entry->glassTexture);
        }
    }
    if (busRenderer) busRenderer->set_materials(target);
    AddDirt(GlobalData::GetDirtData());
}

void BusInitializer::PickImage(int maxSize, const std::string& path, bool isBody) {
    auto texture = gallery::PhotoGallery::LoadImageAtPath(path, maxSize, true, true, false);
    auto entry = std::find_if(GlobalData::customSkins.begin(), GlobalData::customSkins.end(),
                              [this](const BusCustomSkin& s) { return s.cutsomSkinBusId == busId; });
    if (entry == GlobalData::customSkins.end()) {
        GlobalData::customSkins.push_back(BusCustomSkin{busId, nullptr, nullptr});
        entry = GlobalData::customSkins.end() - 1;
    }
    (isBody ? entry->bodyTexture : entry->glassTexture) = texture;
}

void BusInitializer::AddDirt(float amount) {
    Debug::Log("DIRT" + std::to_string(amount));
    if (auto m = Slot(skinIndex)) m->SetFloat("_AddDirt", std::min(amount, 1.f));
}

void BusInitializer::RemoveDirt() {
    if (auto m = Slot(skinIndex)) m->SetFloat("_AddDirt", 0.f);
    GlobalData::SetDirtData(0);
}

void BusInitializer::AddDirtTest() {
    auto m = Slot(skinIndex);
    AddDirt((m ? m->GetFloat("_AddDirt") : 0.f) + 0.1f);
}

void BusInitializer::FitBumper(const GarageItemModel& item, const BumperData::Bumper* pose, bool worldRotation) {
    if (spawnedBumper) Object::Destroy(spawnedBumper.get());
    spawnedBumper = nullptr;
    if (!item.itemPrefab || !bumperSpawnPos) return;
    GameObject* copy = Instantiate(item.itemPrefab, bumperSpawnPos.get());
    spawnedBumper = copy;
    if (!pose) return;
    copy->transform()->set_localPosition(pose->pos);
    if (worldRotation)
        copy->transform()->set_rotation(Quaternion::Euler(Vector3(-90, 90, 0)));
    else
        copy->transform()->set_localRotation(Quaternion::Euler(Vector3(-90, 90, 0)));
    copy->transform()->set_localScale(pose->size);
}

void BusInitializer::SetBumper() {
    if (!bumperSpawnPos || !bumperSO) return;
    const std::string id = PlayerPrefs::GetString("bumper", "");
    const GarageItemModel* item = bumperSO->Find(id);
    if (!item) return;
    FitBumper(*item, bumperData ? bumperData->Find(id) : nullptr);
}

void BusInitializer::SetLight() {
    if (!lightSpawnPos || !lightSO) return;
    const GarageItemModel* item = lightSO->Find(PlayerPrefs::GetString("headlight", ""));
    if (!item) return;
    if (spawnedLight) Object::Destroy(spawnedLight.get());
    spawnedLight = nullptr;
    if (item->itemPrefab) spawnedLight = Instantiate(item->itemPrefab, lightSpawnPos.get());
}

void BusInitializer::ResetSkin() {
    const Bus* bus = nullptr;
    for (const Bus& b : buses)
        if (b.busID == busId) {
            bus = &b;
            break;
        }
    if (bus && !bus->skins.empty()) {
        if (auto m = Slot(skinIndex)) m->SetTexture("_MainTex", bus->skins[0].skinTexture);
        if (auto m = Slot(glassIndex)) m->SetTexture("_MainTex", bus->skins[0].glassTexture);
        if (multiGlass)
            if (auto m = Slot(glassIndex2)) m->SetTexture("_MainTex", bus->skins[0].glassTexture);
        if (busRenderer) busRenderer->set_materials(target);
        for (size_t i = 0; i < GlobalData::customSkins.size(); ++i)
            if (GlobalData::customSkins[i].cutsomSkinBusId == busId) {
                GlobalData::RemoveCustomSkin(static_cast<int>(i));
                break;
            }
    }
    Debug::Log("bus skin reset kora hoise");
}

}  // namespace game
