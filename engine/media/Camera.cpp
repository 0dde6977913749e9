/*
 * Finds enabled cameras and produces their pictures, which are a flat fill of backgroundColor.
 * Render overwrites the pixels of an existing target, while Capture makes a new texture.
 */
#include "engine/media/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

namespace {

// Clamping first keeps the result within a byte; 0.5 becomes 127.5 and rounds to 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(v) * 255.f)); }

// Expects four bytes per pixel and writes alpha as 255, whatever the colour's own alpha.
void Fill(std::vector<std::uint8_t>& px, Color c) {
    const std::uint8_t rgba[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), 255};
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = rgba[i % 4];
}

}  // namespace

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : FindObjectsOfType<Camera>())
        if (c->enabled()) out.push_back(c);
    return out;
}

Camera* Camera::main() {
    for (Camera* c : allCameras())
        if (c->gameObject()->CompareTag("MainCamera")) return c;
    return nullptr;
}

void Camera::Render() {
    if (targetTexture) Fill(targetTexture->MutablePixels(), backgroundColor);
}

std::shared_ptr<Texture2D> Camera::Capture(int width, int height) const {
    // Sizes below 1 are raised to 1, so a zero or negative request still gives a one-pixel side.
    auto tex = std::make_shared<Texture2D>(std::max(width, 1), std::max(height, 1), TextureFormat::RGB24, false);
    tex->name = gameObject() ? gameObject()->name : "Capture";
    std::vector<Color> px(static_cast<std::size_t>(tex->width()) * tex->height(), backgroundColor);
    tex->SetPixels(px);
    tex->Apply();
    return tex;
}

}  // namespace engine
