#pragma once
// The camera above the bus that the minimap shows: it looks straight down from `height` over
// `followTarget` (its own place when none), turned with the yaw of `rotationTarget` (the player
// camera, so up on the map is where the player looks), and draws into its render texture.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
class RenderTexture;
class Transform;
}  // namespace engine

namespace minimap {

class MinimapCamera : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Transform> followTarget;
    engine::Ref<engine::Transform> rotationTarget;
    float height = 120.f;
    float viewSize = 60.f;  // half the ground span shown, in metres
    int textureSize = 256;

    // The camera on this object (added when missing), orthographic, looking down.
    engine::Camera* camera() const;
    const std::shared_ptr<engine::RenderTexture>& targetTexture() const { return texture_; }

    void Awake() override;
    void LateUpdate() override;

private:
    std::shared_ptr<engine::RenderTexture> texture_;
};

}  // namespace minimap
