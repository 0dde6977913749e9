#pragma once
#include <functional>
#include <memory>

#include "engine/media/Texture2D.h"

namespace engine {

class ScreenCapture {
public:
    // What the screen shows when a front end draws one (the window sets `grabber`); else the
    // main camera's view at the screen's size, black when there is no main camera.
    static std::shared_ptr<Texture2D> CaptureScreenshotAsTexture();
    static inline std::function<std::shared_ptr<Texture2D>()> grabber;
};

}  // namespace engine
