#include "engine/media/ScreenCapture.h"

#include "engine/core/Application.h"
#include "engine/media/Camera.h"

namespace engine {

std::shared_ptr<Texture2D> ScreenCapture::CaptureScreenshotAsTexture() {
    if (grabber)
        if (auto shot = grabber()) return shot;
    if (Camera* cam = Camera::main()) return cam->Capture(Screen::width, Screen::height);
    auto tex = std::make_shared<Texture2D>(std::max(Screen::width, 1), std::max(Screen::height, 1), TextureFormat::RGB24, false);
    std::vector<Color> px(static_cast<std::size_t>(tex->width()) * tex->height(), Color::black());
    tex->SetPixels(px);
    tex->Apply();
    return tex;
}

}  // namespace engine
