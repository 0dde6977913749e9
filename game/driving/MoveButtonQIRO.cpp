#include "game/driving/MoveButtonQIRO.h"

#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace game {

using namespace engine;

void MoveButtonQIRO::OnDrag(PointerEventData& eventData) {
    auto* rt = GetComponent<RectTransform>();
    RectTransform* parent = rt ? rt->parentRect() : nullptr;
    if (!parent) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, eventData.position, local)) return;
    // The point is around the parent's pivot; the anchored position is from the control's anchor.
    Rect r = parent->rect();
    Vector2 anchor(r.x + rt->anchorMin().x * r.width, r.y + rt->anchorMin().y * r.height);
    rt->set_anchoredPosition(local - anchor);
}

}  // namespace game
