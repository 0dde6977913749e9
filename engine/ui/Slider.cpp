/*
 * Holds a value that is clamped, and rounded if asked, on its way in. The setters for value, range
 * and whole-number mode all end in Set, which stores and notifies only on a real change.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

float Slider::Sanitize(float v) const {
    // NaN would pass through clamp and never compare equal in Set, so it is replaced first.
    if (std::isnan(v)) v = minValue_;
    // A range set upside down still yields a value between its two ends.
    float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers_) v = std::nearbyint(v);  // halves go to the even neighbour
    return v;
}

void Slider::Set(float v, bool notify) {
    float next = Sanitize(v);
    if (next == value_) return;
    value_ = next;
    if (notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    if (minValue_ == maxValue_) return 0.f;
    return Mathf::InverseLerp(minValue_, maxValue_, value_);
}

void Slider::set_normalizedValue(float n) { set_value(Mathf::Lerp(minValue_, maxValue_, n)); }

void Slider::set_minValue(float v) {
    minValue_ = v;
    Set(value_, true);
}

void Slider::set_maxValue(float v) {
    maxValue_ = v;
    // Lowering the maximum from 10 to 5 with the value at 8 gives 5 and one notification.
    Set(value_, true);
}

void Slider::set_wholeNumbers(bool w) {
    wholeNumbers_ = w;
    Set(value_, true);
}

bool Slider::SlideTo(float v) {
    if (!CanBeUsed()) return false;
    set_value(v);
    return true;
}

}  // namespace engine
