/*
 * Builds each tween from two functions: a startup that records the starting value and an apply
 * that writes the value for a given progress. The starting value is therefore read when the
 * startup runs, not when the tween is requested. Make is the one place here that creates a tween
 * and hands it to TweenRunner, and the convenience methods reach it through To, ToAlpha or the
 * rotation helpers, or call it directly. The kill and query methods keep no list of their own;
 * they filter the runner's.
 */
#include "packages/tween/Tweens.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "packages/tween/TweenRunner.h"

namespace tween {

using engine::Color;
using engine::Quaternion;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {

// Eased progress may leave 0..1 (back, elastic), so nothing here clamps.
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
// Channels can leave 0..1 as well: from 0 to 1 at progress 1.1 gives 1.1.
Color Lerp(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// The factory comes in as a pointer because Tweens::Make is private and these helpers are free
// functions; the members that call them may take its address.
template <class T>
Tween::Ptr ValueTween(std::function<T()> get, std::function<void(T)> set, T end, float duration,
                 Tween::Ptr (*make)(float, std::function<void()>, std::function<void(float)>)) {
    // Startup and apply are separate closures that get copied into std::function, so the start
    // value lives in a shared cell. A value captured directly would leave apply with its own stale
    // copy.
    auto start = std::make_shared<T>();
    return make(
        duration, [get, start] { *start = get(); },
        [set, start, end](float t) { set(Lerp(*start, end, t)); });
}

// Records the start both as a quaternion and as Euler angles, since the modes differ in which one
// they work from. The local flag picks the same space for reading and writing.
Tween::Ptr RotateTween(Transform* tr, Vector3 euler, float duration, RotateMode mode, bool local,
                       Tween::Ptr (*make)(float, std::function<void()>, std::function<void(float)>)) {
    auto get = [tr, local] { return local ? tr->localRotation() : tr->rotation(); };
    auto set = [tr, local](Quaternion q) { local ? tr->set_localRotation(q) : tr->set_rotation(q); };
    auto startQ = std::make_shared<Quaternion>();
    auto startE = std::make_shared<Vector3>();
    auto startup = [get, startQ, startE] {
        *startQ = get();
        *startE = startQ->eulerAngles();
    };
    std::function<void(float)> apply;
    switch (mode) {
        case RotateMode::Fast: {
            // Blends between orientations, so full turns in the given angles are lost: a yaw of
            // 370 ends the same as 10 and sweeps no extra circle.
            Quaternion end = Quaternion::Euler(euler);
            apply = [set, startQ, end](float t) { set(Quaternion::Slerp(*startQ, end, t)); };
            break;
        }
        case RotateMode::FastBeyond360:
            // Blends the angles themselves, which keeps full turns. From yaw 10 to 370, halfway is
            // 190 and the object goes round once.
            apply = [set, startE, euler](float t) { set(Quaternion::Euler(Lerp(*startE, euler, t))); };
            break;
        case RotateMode::LocalAxisAdd:
            // The added turn is on the right, so it acts about the object's own axes. Scaling the
            // angles before converting them keeps large turns: 720 degrees has made one full
            // circle at t = 0.5.
            apply = [set, startQ, euler](float t) { set(*startQ * Quaternion::Euler(euler * t)); };
            break;
        case RotateMode::WorldAxisAdd:
            // Here the added turn is on the left, about the outer axes. When local is set the
            // result goes to localRotation, so those are the parent's axes.
            apply = [set, startQ, euler](float t) { set(Quaternion::Euler(euler * t) * *startQ); };
            break;
    }
    return make(duration, startup, apply)->SetTarget(tr);
}

// The end is already an orientation, so there are no angles to count turns with and no mode to
// choose.
Tween::Ptr QuaternionTween(Transform* tr, Quaternion end, float duration, bool local,
                           Tween::Ptr (*make)(float, std::function<void()>, std::function<void(float)>)) {
    auto start = std::make_shared<Quaternion>();
    return make(
               duration, [tr, local, start] { *start = local ? tr->localRotation() : tr->rotation(); },
               [tr, local, start, end](float t) {
                   Quaternion q = Quaternion::Slerp(*start, end, t);
                   local ? tr->set_localRotation(q) : tr->set_rotation(q);
               })
        ->SetTarget(tr);
}

}  // namespace

// Registration comes before the caller has chained its settings. The runner passes over a tween in
// its creation frame, which leaves time for calls such as SetTarget before the first Advance.
Tween::Ptr Tweens::Make(float duration, std::function<void()> startup, std::function<void(float)> apply) {
    auto t = std::make_shared<Tween>(duration, std::move(startup), std::move(apply));
    TweenRunner::Register(t);
    return t;
}

Tween::Ptr Tweens::To(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    return ValueTween<float>(std::move(get), std::move(set), end, duration, &Tweens::Make);
}
Tween::Ptr Tweens::To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 end, float duration) {
    return ValueTween<Vector2>(std::move(get), std::move(set), end, duration, &Tweens::Make);
}
Tween::Ptr Tweens::To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 end, float duration) {
    return ValueTween<Vector3>(std::move(get), std::move(set), end, duration, &Tweens::Make);
}
Tween::Ptr Tweens::To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration) {
    return ValueTween<Color>(std::move(get), std::move(set), end, duration, &Tweens::Make);
}

// Re-reads the colour at every step and replaces only its alpha, so red, green and blue changes
// made elsewhere while the tween runs survive. Only the starting alpha is remembered.
Tween::Ptr Tweens::ToAlpha(std::function<Color()> get, std::function<void(Color)> set, float end, float duration) {
    auto start = std::make_shared<float>();
    return Make(
        duration, [get, start] { *start = get().a; },
        [get, set, start, end](float t) {
            Color c = get();
            c.a = Lerp(*start, end, t);
            set(c);
        });
}

// The getter and setter hold a plain pointer and do not keep the transform alive; SetTarget is
// what links the tween to it. The other object tweens below follow the same pattern.
Tween::Ptr Tweens::Move(Transform* t, Vector3 end, float duration) {
    return To([t] { return t->position(); }, [t](Vector3 v) { t->set_position(v); }, end, duration)->SetTarget(t);
}

Tween::Ptr Tweens::LocalMove(Transform* t, Vector3 end, float duration) {
    return To([t] { return t->localPosition(); }, [t](Vector3 v) { t->set_localPosition(v); }, end, duration)->SetTarget(t);
}

Tween::Ptr Tweens::Scale(Transform* t, Vector3 end, float duration) {
    return To([t] { return t->localScale(); }, [t](Vector3 v) { t->set_localScale(v); }, end, duration)->SetTarget(t);
}

Tween::Ptr Tweens::Scale(Transform* t, float end, float duration) { return Scale(t, Vector3{end, end, end}, duration); }

Tween::Ptr Tweens::Rotate(Transform* t, Vector3 euler, float duration, RotateMode mode) {
    return RotateTween(t, euler, duration, mode, false, &Tweens::Make);
}

Tween::Ptr Tweens::LocalRotate(Transform* t, Vector3 euler, float duration, RotateMode mode) {
    return RotateTween(t, euler, duration, mode, true, &Tweens::Make);
}

Tween::Ptr Tweens::Rotate(Transform* t, Quaternion end, float duration) {
    return QuaternionTween(t, end, duration, false, &Tweens::Make);
}

Tween::Ptr Tweens::LocalRotate(Transform* t, Quaternion end, float duration) {
    return QuaternionTween(t, end, duration, true, &Tweens::Make);
}

// The path cannot be built yet because its first point is the transform's position at startup. The
// outer shared pointer gives both closures one slot, which stays empty until startup fills it;
// apply dereferences it, so startup has to run first.
Tween::Ptr Tweens::Path(Transform* t, std::vector<Vector3> points, float duration, PathOptions options) {
    auto path = std::make_shared<std::unique_ptr<TweenPath>>();
    auto startup = [t, points = std::move(points), options, path] {
        std::vector<Vector3> all;
        all.reserve(points.size() + 1);
        // Putting the current position first means one given point already makes a straight line,
        // and two make the three points a curve needs. With no points the path is this single
        // position and the transform stays there.
        all.push_back(options.local ? t->localPosition() : t->position());
        all.insert(all.end(), points.begin(), points.end());
        *path = std::make_unique<TweenPath>(all, options.type, options.resolution);
    };
    auto apply = [t, options, path](float k) {
        const TweenPath& p = **path;
        Vector3 at = p.PointAt(k);
        // The position is set before turning, because the facing direction depends on where the
        // transform stands.
        options.local ? t->set_localPosition(at) : t->set_position(at);
        // A negative lookAhead, the default, leaves the rotation untouched.
        if (options.lookAhead >= 0.f) {
            Vector3 look = p.LookTargetAt(k, options.lookAhead);
            // LookAt needs a world point, while a local path yields points in the parent's space.
            // Without a parent the two are the same.
            if (options.local && t->parent()) look = t->parent()->TransformPoint(look);
            t->LookAt(look);
        }
    };
    return Make(duration, startup, apply)->SetTarget(t);
}

Tween::Ptr Tweens::AnchorPos(engine::RectTransform* t, Vector2 end, float duration) {
    return To([t] { return t->anchoredPosition(); }, [t](Vector2 v) { t->set_anchoredPosition(v); }, end, duration)
        ->SetTarget(t);
}

// Reads y afresh at each step and writes it back, so this can run beside AnchorPosY on the same
// object without either undoing the other.
Tween::Ptr Tweens::AnchorPosX(engine::RectTransform* t, float end, float duration) {
    return To([t] { return t->anchoredPosition().x; },
              [t](float x) { t->set_anchoredPosition({x, t->anchoredPosition().y}); }, end, duration)
        ->SetTarget(t);
}

Tween::Ptr Tweens::AnchorPosY(engine::RectTransform* t, float end, float duration) {
    return To([t] { return t->anchoredPosition().y; },
              [t](float y) { t->set_anchoredPosition({t->anchoredPosition().x, y}); }, end, duration)
        ->SetTarget(t);
}

Tween::Ptr Tweens::Fade(engine::CanvasGroup* group, float end, float duration) {
    return To([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, end, duration)->SetTarget(group);
}

// Goes through ToAlpha, so a fade leaves the graphic's red, green and blue as it finds them.
Tween::Ptr Tweens::Fade(engine::Graphic* graphic, float end, float duration) {
    return ToAlpha([graphic] { return graphic->color; }, [graphic](Color c) { graphic->color = c; }, end, duration)
        ->SetTarget(graphic);
}

// Writes all four channels, alpha included. If a Fade runs on the same graphic, whichever is
// applied later in the frame decides the alpha.
Tween::Ptr Tweens::ColorTo(engine::Graphic* graphic, Color end, float duration) {
    return To([graphic] { return graphic->color; }, [graphic](Color c) { graphic->color = c; }, end, duration)
        ->SetTarget(graphic);
}

Tween::Ptr Tweens::Value(engine::Slider* slider, float end, float duration) {
    return To([slider] { return slider->value(); }, [slider](float v) { slider->set_value(v); }, end, duration)
        ->SetTarget(slider);
}

// The property name is copied into the closures, so the caller's string may go away. They hold the
// material by plain pointer, and SetTarget receives the shared_ptr rather than that pointer.
Tween::Ptr Tweens::Float(const std::shared_ptr<engine::Material>& m, const std::string& property, float end,
                         float duration) {
    engine::Material* raw = m.get();
    return To([raw, property] { return raw->GetFloat(property); },
              [raw, property](float v) { raw->SetFloat(property, v); }, end, duration)
        ->SetTarget(m);
}

Tween::Ptr Tweens::ColorTo(const std::shared_ptr<engine::Material>& m, const std::string& property, Color end,
                           float duration) {
    engine::Material* raw = m.get();
    return To([raw, property] { return raw->GetColor(property); },
              [raw, property](Color c) { raw->SetColor(property, c); }, end, duration)
        ->SetTarget(m);
}

int Tweens::Kill(const void* target, bool complete) {
    // Without this check a null would match tweens whose target is null and kill them.
    if (!target) return 0;
    int n = 0;
    // TweensOf returns its own vector, so a callback that changes the runner's list during Kill
    // cannot disturb this loop. The result counts the tweens that were active when that vector was
    // made.
    for (auto& t : TweensOf(target)) {
        t->Kill(complete);
        ++n;
    }
    return n;
}

int Tweens::KillById(const std::string& id, bool complete) {
    int n = 0;
    // Works on a copy for the same reason. Activity is tested again for each entry, so a tween
    // ended by an earlier one's callback is neither killed twice nor counted.
    auto all = TweenRunner::Active();
    for (auto& t : all)
        if (t->IsActive() && t->id() == id) {
            t->Kill(complete);
            ++n;
        }
    return n;
}

int Tweens::KillAll(bool complete) {
    int n = 0;
    // Tweens registered by callbacks during the loop go to the runner's list, not this copy, so
    // they outlive the call.
    auto all = TweenRunner::Active();
    for (auto& t : all)
        if (t->IsActive()) {
            t->Kill(complete);
            ++n;
        }
    return n;
}

bool Tweens::IsTweening(const void* target) { return !TweensOf(target).empty(); }

std::vector<Tween::Ptr> Tweens::TweensOf(const void* target) {
    std::vector<Tween::Ptr> out;
    // Reads the live list directly, as nothing in the loop runs a callback. Ended tweens stay
    // listed until the runner's next sweep, hence the activity test.
    for (auto& t : TweenRunner::Active())
        if (t->IsActive() && t->target() == target) out.push_back(t);
    return out;
}

}  // namespace tween
