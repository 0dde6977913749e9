#pragma once
// Draws every canvas over the world, lowest sorting order first: images, raw images, texts,
// the widgets' state tints, canvas-group alpha, scroll-view clipping and the caret of the field
// being typed in. Built on the UI library's draw lists and font atlas.
#include <string>

struct ImFont;

namespace engine {
class GameObject;
}

namespace engine::gfx {

class TextureCache;

// What the pointer is doing, for the widgets' tints.
struct PointerState {
    GameObject* hovered = nullptr;
    GameObject* pressed = nullptr;
};

class CanvasRenderer {
public:
    // `fontPath` is a TrueType font; throws std::runtime_error when it cannot be read.
    CanvasRenderer(TextureCache& textures, const std::string& fontPath);
    CanvasRenderer(const CanvasRenderer&) = delete;
    CanvasRenderer& operator=(const CanvasRenderer&) = delete;
    ~CanvasRenderer();

    void Draw(int screenWidth, int screenHeight, const PointerState& pointer, double time);

    // The width the window's font gives a line of text, so layouts agree with what is drawn.
    float MeasureLine(const std::string& text, float fontSize) const;
    int drawnLastFrame() const { return drawn_; }

private:
    TextureCache& textures_;
    ImFont* font_ = nullptr;
    int drawn_ = 0;
};

}  // namespace engine::gfx
