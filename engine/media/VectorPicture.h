#pragma once
// A picture drawn from filled and stroked shapes, then handed out as a texture: the screens'
// icons and switch parts are drawn this way when first asked for, so no image files ship for
// them. Coordinates run 0..100 across the width from the top-left corner, down alike (a picture
// half as tall as wide is 50 units tall), whatever the pixel size, so one drawing serves all.
#include <memory>

#include "engine/core/Math.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace engine {

class Texture2D;

class VectorPicture {
public:
    // Transparent, `width` by `height` pixels (square when no height is given); sizes below 1
    // are refused with std::invalid_argument.
    explicit VectorPicture(int width, int height = 0);
    ~VectorPicture();
    VectorPicture(const VectorPicture&) = delete;
    VectorPicture& operator=(const VectorPicture&) = delete;

    // The colour of the shapes filled or stroked from now on.
    void Paint(Color color);

    // The path being built; Fill and Stroke use it up.
    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3);
    // Clockwise on the screen from `fromDegrees` to `toDegrees`, 0 pointing right.
    void Arc(float cx, float cy, float radius, float fromDegrees, float toDegrees);
    void Close();
    void Circle(float cx, float cy, float radius);
    void RoundedRect(float x, float y, float width, float height, float radius);

    // `evenOdd` leaves holes where shapes of the path overlap (a ring from two circles).
    void Fill(bool evenOdd = false);
    void Stroke(float width, bool roundEnds = true);
    // Paints transparent where the path is, through everything drawn so far.
    void Cut(bool evenOdd = false);

    int width() const { return width_; }
    int height() const { return height_; }
    // A new texture of what is drawn so far, row 0 at the bottom as every texture has it.
    std::shared_ptr<Texture2D> ToTexture() const;

private:
    int width_;
    int height_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

}  // namespace engine
