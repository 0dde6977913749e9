#pragma once
#include <memory>

#include "engine/media/Texture2D.h"

namespace engine {

class ScreenCapture {
public:
    // The main camera's view at the screen's size; black when there is no main camera.
    static std::shared_ptr<Texture2D> CaptureScreenshotAsTexture();
};

}  // namespace engine
