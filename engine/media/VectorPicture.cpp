#include "engine/media/VectorPicture.h"

#include <cairo/cairo.h>

#include <algorithm>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "engine/media/Texture2D.h"

namespace engine {

namespace {

double Radians(float degrees) { return static_cast<double>(degrees) * std::numbers::pi / 180.0; }

}  // namespace

VectorPicture::VectorPicture(int width, int height) : width_(width), height_(height > 0 ? height : width) {
    if (width < 1 || height < 0) throw std::invalid_argument("a picture needs at least one pixel");
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    cr_ = cairo_create(surface_);
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
        throw std::runtime_error("cannot draw a picture of that size");
    }
    cairo_scale(cr_, width_ / 100.0, width_ / 100.0);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
}

VectorPicture::~VectorPicture() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void VectorPicture::Paint(Color c) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a); }

void VectorPicture::MoveTo(float x, float y) { cairo_move_to(cr_, x, y); }
void VectorPicture::LineTo(float x, float y) { cairo_line_to(cr_, x, y); }
void VectorPicture::CurveTo(float x1, float y1, float x2, float y2, float x3, float y3) {
    cairo_curve_to(cr_, x1, y1, x2, y2, x3, y3);
}
void VectorPicture::Arc(float cx, float cy, float radius, float fromDegrees, float toDegrees) {
    cairo_arc(cr_, cx, cy, radius, Radians(fromDegrees), Radians(toDegrees));
}
void VectorPicture::Close() { cairo_close_path(cr_); }

void VectorPicture::Circle(float cx, float cy, float radius) {
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, cx, cy, radius, 0, 2 * std::numbers::pi);
    cairo_close_path(cr_);
}

void VectorPicture::RoundedRect(float x, float y, float w, float h, float r) {
    r = std::min(r, std::min(w, h) * 0.5f);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + w - r, y + r, r, Radians(-90), 0);
    cairo_arc(cr_, x + w - r, y + h - r, r, 0, Radians(90));
    cairo_arc(cr_, x + r, y + h - r, r, Radians(90), Radians(180));
    cairo_arc(cr_, x + r, y + r, r, Radians(180), Radians(270));
    cairo_close_path(cr_);
}

void VectorPicture::Fill(bool evenOdd) {
    cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr_);
}

void VectorPicture::Stroke(float width, bool roundEnds) {
    cairo_set_line_width(cr_, width);
    cairo_set_line_cap(cr_, roundEnds ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr_);
}

void VectorPicture::Cut(bool evenOdd) {
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    Fill(evenOdd);
    cairo_restore(cr_);
}

std::shared_ptr<Texture2D> VectorPicture::ToTexture() const {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    auto texture = std::make_shared<Texture2D>(width_, height_);
    std::vector<Color32> out(static_cast<std::size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y) {
        // The surface holds premultiplied native-endian ARGB words, top row first.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            auto unmul = [a](unsigned v) { return static_cast<std::uint8_t>(a ? (v * 255 + a / 2) / a : 0); };
            out[static_cast<std::size_t>(height_ - 1 - y) * width_ + x] =
                Color32{unmul((p >> 16) & 0xff), unmul((p >> 8) & 0xff), unmul(p & 0xff), static_cast<std::uint8_t>(a)};
        }
    }
    texture->SetPixels32(out);
    texture->Apply();
    return texture;
}

}  // namespace engine
