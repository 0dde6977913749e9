#pragma once
// A region of a texture drawn by UI images and 2D renderers.
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/media/Rect.h"
#include "engine/media/Texture2D.h"

namespace engine {

class Sprite {
public:
    // pivot is normalised (0..1 over the rect); nullptr (logged) when the texture is none or the
    // rect does not lie inside it.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                          float pixelsPerUnit = 100.f);

    std::string name;
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    Rect rect() const { return rect_; }
    Vector2 pivot() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }  // in pixels
    Vector2 normalizedPivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }

private:
    Sprite() = default;
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_;
    float pixelsPerUnit_ = 100.f;
};

}  // namespace engine
