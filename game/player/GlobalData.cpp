#include "game/player/GlobalData.h"

#include <algorithm>

#include "engine/core/PlayerPrefs.h"
#include "game/player/Global.h"
#include "packages/gallery/PhotoGallery.h"

namespace game {

namespace {

const std::string kSelectedBusKey = "bs";
const std::string kDirtKey = "_bsDirt";
const std::string kBodyPathKey = "btp_";
const std::string kGlassPathKey = "gtp_";

// The gallery's own limit for picked pictures; mipmapped, not readable afterwards, sRGB.
std::shared_ptr<engine::Texture2D> LoadGalleryPicture(const std::string& path) {
    return gallery::PhotoGallery::LoadImageAtPath(path, 2048, true, true, false);
}

}  // namespace

std::string GlobalData::GetSelectedBusID() { return engine::PlayerPrefs::GetString(kSelectedBusKey, "bus1"); }

float GlobalData::GetDirtData() { return engine::PlayerPrefs::GetFloat(kDirtKey + selectedBus, 0.f); }

void GlobalData::SetDirtData(float amount) { engine::PlayerPrefs::SetFloat(kDirtKey + selectedBus, amount); }

void GlobalData::IncreaseDirt(float amountToIncrease) {
    SetDirtData(std::min(GetDirtData() + amountToIncrease, 1.f));
}

void GlobalData::ResetGlobalData() {
    currentWeatherMode = WeatherMode::Day;
    SELECTED_TERMINAL_NAME = "";
    SELECTED_ROUTE_NAME = "";
    SELECTED_TERMINAL = 0;
    SELECTED_ROUTE = 0;
    fastTravel = false;
    tempFuelAmmount = 0;
    fastTravelPosition = engine::Vector3::zero();
    busSpawned = false;
    DEFAULT_SUBSCENE = "";
    CURRENT_SUBSCENE = "";
    ADITIONAL_SUBSCENE = "";
    SELECTED_MOTHER_SCENE_NAME = "";
    BUSTOTALRUNTIME = 0;
    overSpeedTime = 0;
    isInMission = false;
}

void GlobalData::RemoveCustomSkin(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= customSkins.size()) return;
    const std::string& id = customSkins[static_cast<std::size_t>(index)].cutsomSkinBusId;
    engine::PlayerPrefs::DeleteKey(kBodyPathKey + id);
    engine::PlayerPrefs::DeleteKey(kGlassPathKey + id);
    customSkins.erase(customSkins.begin() + index);
}

void GlobalData::UpdateBusCustomSkins() {
    for (const OwnBus& bus : Global::ownedBuses) LoadImage(bus.busId);
    for (const OwnBus& bus : Global::ownedPremiumBuses) LoadImage(bus.busId);
}

void GlobalData::LoadImage(const std::string& id) {
    const std::string bodyKey = kBodyPathKey + id;
    const std::string glassKey = kGlassPathKey + id;
    bool hasBody = engine::PlayerPrefs::HasKey(bodyKey);
    bool hasGlass = engine::PlayerPrefs::HasKey(glassKey);
    if (!hasBody && !hasGlass) return;

    auto it = std::find_if(customSkins.begin(), customSkins.end(),
                           [&](const BusCustomSkin& s) { return s.cutsomSkinBusId == id; });
    if (it == customSkins.end()) {
        BusCustomSkin skinRecord;
        skinRecord.cutsomSkinBusId = id;
        if (hasBody) skinRecord.bodyTexture = LoadGalleryPicture(engine::PlayerPrefs::GetString(bodyKey));
        if (hasGlass) skinRecord.glassTexture = LoadGalleryPicture(engine::PlayerPrefs::GetString(glassKey));
        customSkins.push_back(std::move(skinRecord));
        return;
    }
    if (hasBody) it->bodyTexture = LoadGalleryPicture(engine::PlayerPrefs::GetString(bodyKey));
    if (hasGlass) it->glassTexture = LoadGalleryPicture(engine::PlayerPrefs::GetString(glassKey));
}

}  // namespace game
