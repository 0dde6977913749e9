/*
 * Shifts a screen point by half the screen and the root canvas's position into world space, then
 * lets the rect's Transform turn it into local space.
 */
#include "engine/ui/RectTransformUtility.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              Vector2& localPoint) {
    if (!rect) return false;
    // The root canvas sits on the screen's centre; everything below it is placed from there.
    Canvas* canvas = rect->GetComponentInParent<Canvas>();
    Vector3 centre = canvas ? canvas->rootCanvas()->transform()->position() : Vector3::zero();
    // On an 800 by 600 screen with the canvas at the origin, (500, 300) becomes world (100, 0).
    Vector3 world{centre.x + screenPoint.x - static_cast<float>(Screen::width) * 0.5f,
                  centre.y + screenPoint.y - static_cast<float>(Screen::height) * 0.5f, centre.z};
    Vector3 local = rect->transform()->InverseTransformPoint(world);
    localPoint = {local.x, local.y};
    return true;
}

}  // namespace engine
