#pragma once
// Where the canvases stand on the screen, in the order they are drawn and hit. The screen's
// origin is its lower-left corner, y up, one unit a pixel, as pointer positions are.
#include <optional>
#include <vector>

#include "engine/media/Rect.h"

namespace engine {

class Canvas;
class Dropdown;
class GameObject;
class Graphic;
class RectTransform;

class CanvasLayout {
public:
    // The rect's corners on the screen (axis-aligned; canvases are never rotated here).
    static Rect ScreenRect(const RectTransform* rect);

    // Root canvases of the loaded scenes that are active and enabled, lowest sorting order first
    // (drawn first); equal orders keep their creation order.
    static std::vector<Canvas*> RootCanvases();
    // The graphics under a root canvas in the order they are drawn: parents before children,
    // siblings in order. Only active, enabled ones.
    static std::vector<Graphic*> DrawOrder(Canvas* root);
    // The screen rect that clips `graphic`: the viewports of the scroll views above it, or the
    // whole screen.
    static Rect ClipRect(const Graphic* graphic);

    // The object whose graphic is topmost under the point and takes raycasts, or none. Canvas
    // groups that let raycasts through and graphics that are no raycast target are skipped.
    static GameObject* Raycast(Vector2 screenPoint);
    // Whether a pointer that lands on `hit` lands on `target`: `hit` is the target or inside it.
    static bool IsWithin(const GameObject* hit, const GameObject* target);
    // Where a finger touches `target`: the middle of the part of its rect that shows (on the
    // screen and inside the scroll views above it); none when no part shows or it has no rect.
    static std::optional<Vector2> TouchPoint(const GameObject* target);

    // Where the rows of an open dropdown's list stand: one a option, as tall as the dropdown,
    // below it, or above it when they would leave the screen.
    static std::vector<Rect> OptionRows(const Dropdown* dropdown);

    // The screen changes size: every anchored position stays, so anchored children re-flow.
    static void ResizeScreen(int width, int height);
    // Game code set the screen's size directly (a resolution setting): the canvases re-flow from
    // the size they were laid out for, as ResizeScreen does. Runs at the end of every frame once
    // a canvas exists; answers whether the size had changed.
    static bool FollowScreen();
    // Puts FollowScreen into the frame (done by every canvas as it wakes).
    static void WatchScreen();
};

}  // namespace engine
