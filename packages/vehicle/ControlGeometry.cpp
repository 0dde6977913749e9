#include "packages/vehicle/ControlGeometry.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace vehicle {

engine::Vector2 OffsetFromCentre(const engine::Component* control, engine::Vector2 screenPoint,
                                 engine::Vector2 fallbackCentre) {
    auto* rt = control ? control->GetComponent<engine::RectTransform>() : nullptr;
    engine::Vector2 local;
    if (!rt || !engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, screenPoint, local))
        return screenPoint - fallbackCentre;
    engine::Rect r = rt->rect();
    return local - engine::Vector2{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

}  // namespace vehicle
