#pragma once
// A picture from a sprite; fillAmount is the share shown of a filled image (bars, timers).
#include <memory>

#include "engine/ui/Graphic.h"

namespace engine {

class Sprite;

class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;

    float fillAmount() const { return fillAmount_; }
    void set_fillAmount(float v);  // kept within 0..1

private:
    float fillAmount_ = 1.f;
};

}  // namespace engine
