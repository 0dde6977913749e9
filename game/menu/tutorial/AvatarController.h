#pragma once
// The avatar picker of the licence card: one button per picture; choosing one starts a new
// profile record with that picture.
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Image.h"

namespace game {

class AvatarView;

class AvatarController : public engine::MonoBehaviour {
public:
    engine::Prefab avatarVieew;  // a template whose root carries an AvatarView
    engine::Ref<engine::Transform> avatarHolder;
    engine::Ref<engine::Image> previewImage, licenseImage;
    engine::Ref<engine::GameObject> avatarSelection;
    std::vector<std::shared_ptr<engine::Sprite>> avatars;
    std::vector<engine::Ref<AvatarView>> views;

    static inline engine::Ref<AvatarController> instance;

    void Awake() override;
    void Apply();
    void Reset();
};

class AvatarView : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Image> avatarIcon;
    engine::Ref<engine::GameObject> border;
    int index = 0;

    void SelectButton();
};

}  // namespace game
