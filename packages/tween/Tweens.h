#pragma once
// Making, finding and killing tweens. Every convenience tween targets the object it changes, so
// Kill(object) stops it and destroying the object ends it quietly.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/media/Material.h"
#include "packages/tween/Tween.h"
#include "packages/tween/TweenPath.h"

namespace engine {
class CanvasGroup;
class Graphic;
class RectTransform;
class Slider;
}  // namespace engine

namespace tween {

// Fast: the shortest way to the end rotation. FastBeyond360: each Euler angle runs from the
// current one to the given one, full turns included. LocalAxisAdd/WorldAxisAdd: adds the given
// Euler rotation about the local or world axes.
enum class RotateMode { Fast, FastBeyond360, LocalAxisAdd, WorldAxisAdd };

struct PathOptions {
    PathType type = PathType::Linear;
    int resolution = 10;
    bool local = false;       // points are local positions
    float lookAhead = -1.f;   // >= 0: face the point this far ahead (fraction of the path)
};

class Tweens {
public:
    // A value through a getter and a setter.
    static Tween::Ptr To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
    static Tween::Ptr To(std::function<engine::Vector2()> get, std::function<void(engine::Vector2)> set,
                         engine::Vector2 end, float duration);
    static Tween::Ptr To(std::function<engine::Vector3()> get, std::function<void(engine::Vector3)> set,
                         engine::Vector3 end, float duration);
    static Tween::Ptr To(std::function<engine::Color()> get, std::function<void(engine::Color)> set,
                         engine::Color end, float duration);
    // Only the alpha of a colour.
    static Tween::Ptr ToAlpha(std::function<engine::Color()> get, std::function<void(engine::Color)> set, float end,
                              float duration);

    static Tween::Ptr Move(engine::Transform* t, engine::Vector3 end, float duration);
    static Tween::Ptr LocalMove(engine::Transform* t, engine::Vector3 end, float duration);
    static Tween::Ptr Scale(engine::Transform* t, engine::Vector3 end, float duration);
    static Tween::Ptr Scale(engine::Transform* t, float end, float duration);
    static Tween::Ptr Rotate(engine::Transform* t, engine::Vector3 euler, float duration, RotateMode mode = RotateMode::Fast);
    static Tween::Ptr LocalRotate(engine::Transform* t, engine::Vector3 euler, float duration,
                                  RotateMode mode = RotateMode::Fast);
    static Tween::Ptr Rotate(engine::Transform* t, engine::Quaternion end, float duration);
    static Tween::Ptr LocalRotate(engine::Transform* t, engine::Quaternion end, float duration);
    // Through the points, starting where the transform is when the tween starts.
    static Tween::Ptr Path(engine::Transform* t, std::vector<engine::Vector3> points, float duration,
                           PathOptions options = {});

    static Tween::Ptr AnchorPos(engine::RectTransform* t, engine::Vector2 end, float duration);
    static Tween::Ptr AnchorPosX(engine::RectTransform* t, float end, float duration);
    static Tween::Ptr AnchorPosY(engine::RectTransform* t, float end, float duration);

    static Tween::Ptr Fade(engine::CanvasGroup* group, float end, float duration);
    static Tween::Ptr Fade(engine::Graphic* graphic, float end, float duration);
    static Tween::Ptr ColorTo(engine::Graphic* graphic, engine::Color end, float duration);
    // The slider's value, through set_value so its listeners hear every step.
    static Tween::Ptr Value(engine::Slider* slider, float end, float duration);

    static Tween::Ptr Float(const std::shared_ptr<engine::Material>& m, const std::string& property, float end,
                            float duration);
    static Tween::Ptr ColorTo(const std::shared_ptr<engine::Material>& m, const std::string& property, engine::Color end,
                              float duration);

    // How many active tweens were killed.
    static int Kill(const void* target, bool complete = false);
    static int KillById(const std::string& id, bool complete = false);
    static int KillAll(bool complete = false);
    static bool IsTweening(const void* target);
    static std::vector<Tween::Ptr> TweensOf(const void* target);

private:
    static Tween::Ptr Make(float duration, std::function<void()> startup, std::function<void(float)> apply);
};

}  // namespace tween
