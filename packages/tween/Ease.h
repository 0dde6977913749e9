#pragma once
// Easing curves (Robert Penner's equations): map linear progress 0..1 to eased progress.
namespace tween {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

class Easing {
public:
    static constexpr float BackOvershoot = 1.70158f;

    // t is clamped to 0..1; every curve gives exactly 0 at 0 and 1 at 1.
    static float Evaluate(Ease ease, float t);
};

}  // namespace tween
