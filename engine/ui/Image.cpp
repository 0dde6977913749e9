/*
 * Stores the fill share clamped to 0..1, with NaN treated as empty.
 */
#include "engine/ui/Image.h"

#include <cmath>

namespace engine {

void Image::set_fillAmount(float v) { fillAmount_ = std::isnan(v) ? 0.f : Mathf::Clamp01(v); }

}  // namespace engine
