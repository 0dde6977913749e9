#include "game/player/signin/Alert.h"

#include "engine/ui/RectTransform.h"
#include "game/player/DataManager.h"
#include "packages/tween/Tweens.h"

namespace game {

using namespace engine;

void Alert::Awake() {
    if (instance && instance.get() != this) {
        Object::Destroy(gameObject());
        return;
    }
    instance = this;
    // At rest the toast is out of sight and switched off; Init brings it in.
    gameObject()->SetActive(false);
}

void Alert::Show(const std::string& title, const std::string& msg, bool isSuccess) {
    if (instance) {
        instance->Init(title, msg, isSuccess);
        return;
    }
    Debug::Log("toast " + title + ": " + msg);
    if (!isSuccess && DataManager::self) DataManager::self->DeleteData();
}

void Alert::Init(const std::string& title, const std::string& msg, bool isSuccess) {
    if (!isSuccess && DataManager::self) DataManager::self->DeleteData();
    if (background) background->color = isSuccess ? successColor : errorColor;
    gameObject()->SetActive(true);
    if (messageText) messageText->text = msg;
    if (titleText) titleText->text = title;
    StopCoroutine(autoClose_);
    if (closeButton) {
        closeButton->onClick.RemoveListener(this, "PlayCloseAnim");
        closeButton->onClick.AddListener(this, "PlayCloseAnim", [this] { PlayCloseAnim(); });
    }
    auto* rect = GetComponent<RectTransform>();
    if (!rect) return;
    tween::Tweens::Kill(rect);
    Ref<Alert> self = this;
    tween::Tweens::AnchorPosY(rect, static_cast<float>(transitionValue), kOpenSeconds)->OnComplete([self] {
        if (self) self->autoClose_ = self->StartCoroutine(self->AutoClose());
    });
}

Routine Alert::AutoClose() {
    co_await WaitForSeconds(kShownSeconds);
    PlayCloseAnim();
}

void Alert::PlayCloseAnim() {
    StopCoroutine(autoClose_);
    auto* rect = GetComponent<RectTransform>();
    if (!rect) return;
    tween::Tweens::Kill(rect);
    Ref<GameObject> go = gameObject();
    tween::Tweens::AnchorPosY(rect, kHiddenPosition, kCloseSeconds)->OnComplete([go] {
        if (go) go->SetActive(false);
    });
}

}  // namespace game
