#include "game/driving/AboutNameAnim.h"

#include "packages/tween/Tweens.h"

namespace game {

using namespace engine;

void AboutNameAnim::OnEnable() {
    if (contentHolder) contentHolder->set_anchoredPosition({0, 0});
    Invoke("StartAnim", waitTime, [this] { StartAnim(); });
}

void AboutNameAnim::OnDisable() {
    CancelInvoke("StartAnim");
    if (anim) anim->Kill();
    anim = nullptr;
}

void AboutNameAnim::StartAnim() {
    RectTransform* rt = contentHolder.get();
    if (!rt) return;
    anim = tween::Tweens::AnchorPosY(rt, rt->rect().height, animDuration);
    anim->SetEase(tween::Ease::Linear);
}

}  // namespace game
