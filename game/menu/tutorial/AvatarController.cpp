#include "game/menu/tutorial/AvatarController.h"

#include "game/player/Global.h"

namespace game {

using namespace engine;

void AvatarController::Awake() {
    instance = this;
    views.clear();
    for (size_t i = 0; i < avatars.size(); ++i) {
        if (!avatarVieew || !avatarHolder) break;
        GameObject* go = Instantiate(avatarVieew, avatarHolder.get());
        go->name = "Avatar" + std::to_string(i);
        auto* view = go->GetComponent<AvatarView>();
        if (!view) continue;
        view->index = static_cast<int>(i);
        if (view->avatarIcon) view->avatarIcon->sprite = avatars[i];
        views.push_back(view);
    }
    if (!views.empty() && views[0]) views[0]->SelectButton();
}

void AvatarController::Apply() {
    if (licenseImage && previewImage) licenseImage->sprite = previewImage->sprite;
    if (avatarSelection) avatarSelection->SetActive(false);
}

void AvatarController::Reset() {
    if (licenseImage) licenseImage->sprite = nullptr;
    if (!views.empty() && views[0]) views[0]->SelectButton();
}

void AvatarView::SelectButton() {
    AvatarController* owner = AvatarController::instance;
    if (owner)
        for (const auto& v : owner->views)
            if (v && v->border) v->border->SetActive(false);
    if (owner && owner->previewImage && avatarIcon) owner->previewImage->sprite = avatarIcon->sprite;
    Global::user = UserData{};
    Global::user->AvatarIndex = index;
    if (border) border->SetActive(true);
}

}  // namespace game
