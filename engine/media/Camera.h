#pragma once
// A view of the scene. The headless engine draws nothing, so a capture is the clear colour: the
// size and the flow of a capture are what code depends on.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/media/Rect.h"
#include "engine/media/RenderTexture.h"
#include "engine/media/Texture2D.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Behaviour {
public:
    float fieldOfView = 60.f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    float depth = 0.f;
    bool orthographic = false;
    float orthographicSize = 5.f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0.f};
    int cullingMask = -1;
    Rect rect{0, 0, 1, 1};  // the viewport, as shares of the target's width and height
    std::shared_ptr<RenderTexture> targetTexture;

    // The first enabled camera on an active object tagged "MainCamera"; none otherwise.
    static Camera* main();
    // Every enabled camera on an active object.
    static std::vector<Camera*> allCameras();

    // Draws into targetTexture, when set.
    void Render();
    // A picture of this camera's view at the given size, readable.
    std::shared_ptr<Texture2D> Capture(int width, int height) const;
};

}  // namespace engine
