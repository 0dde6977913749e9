#pragma once
// A value within [minValue, maxValue], optionally whole numbers only.
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Slider : public Selectable {
public:
    UIEvent<float> onValueChanged;  // only when the value actually changes

    float value() const { return value_; }
    void set_value(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    // 0 at minValue, 1 at maxValue; 0 when the range is empty.
    float normalizedValue() const;
    void set_normalizedValue(float n);

    // Changing the range or wholeNumbers brings the value into it again (and notifies if it moved).
    float minValue() const { return minValue_; }
    void set_minValue(float v);
    float maxValue() const { return maxValue_; }
    void set_maxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void set_wholeNumbers(bool w);

    // The player drags the slider to `v`: applied when it can be used. True if it was.
    bool SlideTo(float v);

private:
    float Sanitize(float v) const;
    void Set(float v, bool notify);

    float minValue_ = 0.f;
    float maxValue_ = 1.f;
    bool wholeNumbers_ = false;
    float value_ = 0.f;
};

}  // namespace engine
