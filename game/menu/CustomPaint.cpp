#include "game/menu/CustomPaint.h"

#include <algorithm>

#include "game/menu/BusInitializer.h"
#include "game/player/Global.h"
#include "game/player/GlobalData.h"
#include "game/shared/TextureExtensions.h"
#include "packages/gallery/PhotoGallery.h"

namespace game {

using namespace engine;

void CustomPaint::ShowErroUI(const std::string& msg) {
    if (errorText) errorText->text = msg;
    if (errorUI) errorUI->SetActive(true);
}

void CustomPaint::SelectBody() {
    Ref<CustomPaint> self = this;
    PickImage(2048, [self](std::shared_ptr<Texture2D> t, const std::string& path) {
        if (!self) return;
        if (self->bodyImage) self->bodyImage->sprite = TextureExtensions::CreateSpirte(t);
        self->tempBody = t;
        self->tempBodyPath = path;
    }, true);
}

void CustomPaint::SelectGlass() {
    Ref<CustomPaint> self = this;
    PickImage(2048, [self](std::shared_ptr<Texture2D> t, const std::string& path) {
        if (!self) return;
        if (self->glassImage) self->glassImage->sprite = TextureExtensions::CreateSpirte(t);
        self->tempGlass = t;
        self->tempGlassPath = path;
    }, false);
}

void CustomPaint::PickImage(int maxSize, std::function<void(std::shared_ptr<Texture2D>, const std::string&)> tex, bool) {
    Ref<CustomPaint> self = this;
    gallery::PhotoGallery::GetImageFromGallery([self, maxSize, tex](const std::string& path) {
        Debug::Log("Image path: " + path);
        if (path.empty() || !self) return;
        auto texture = gallery::PhotoGallery::LoadImageAtPath(path, maxSize, false);
        if (!texture) {
            self->ShowErroUI("Couldn't load the image.");
            Debug::Log("Couldn't load texture from " + path);
            return;
        }
        if (texture->width() % 4 != 0 || texture->height() % 4 != 0) {
            self->ShowErroUI("Your skin dimensions aren't correct. Please use the template provided by ORVA.");
            return;
        }
        tex(texture, path);
        if (self->errorText) self->errorText->text = "";
    }, "", "image/*");
}

void CustomPaint::OnApply() {
    if (!tempBody && !tempGlass) {
        ShowErroUI("No image selected");
        return;
    }
    if (texturePanel) texturePanel->SetActive(false);
    const std::string busId = busInitializer ? busInitializer->busId : GlobalData::GetSelectedBusID();
    auto entry = std::find_if(GlobalData::customSkins.begin(), GlobalData::customSkins.end(),
                              [&](const BusCustomSkin& s) { return s.cutsomSkinBusId == busId; });
    if (entry == GlobalData::customSkins.end()) {
        GlobalData::customSkins.push_back(BusCustomSkin{busId, tempBody, tempGlass});
    } else {
        if (tempBody) entry->bodyTexture = tempBody;
        if (tempGlass) entry->glassTexture = tempGlass;
    }
    if (Global::hasSeasonPass) {
        if (tempBody) PlayerPrefs::SetString("btp_" + busId, tempBodyPath);
        if (tempGlass) PlayerPrefs::SetString("gtp_" + busId, tempGlassPath);
    }
    ClearPicked();
    if (busInitializer) busInitializer->Initialize();
}

void CustomPaint::ClearPicked() {
    if (errorText) errorText->text = "";
    if (bodyImage) bodyImage->sprite = nullptr;
    if (glassImage) glassImage->sprite = nullptr;
    tempBody = tempGlass = nullptr;
    tempBodyPath.clear();
    tempGlassPath.clear();
}

void CustomPaint::ResetSkin() {
    ClearPicked();
    std::string busId = busInitializer ? busInitializer->busId : GlobalData::GetSelectedBusID();
    if (busInitializer) busInitializer->ResetSkin();
    for (size_t i = 0; i < GlobalData::customSkins.size(); ++i)
        if (GlobalData::customSkins[i].cutsomSkinBusId == busId) {
            GlobalData::RemoveCustomSkin(static_cast<int>(i));
            break;
        }
}

}  // namespace game
