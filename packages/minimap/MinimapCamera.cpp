#include "packages/minimap/MinimapCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/media/Camera.h"
#include "engine/media/RenderTexture.h"

namespace minimap {

engine::Camera* MinimapCamera::camera() const { return GetComponent<engine::Camera>(); }

void MinimapCamera::Awake() {
    engine::Camera* cam = camera();
    if (!cam) cam = gameObject()->AddComponent<engine::Camera>();
    cam->orthographic = true;
    cam->orthographicSize = viewSize;
    cam->farClipPlane = height * 2.f;
    texture_ = std::make_shared<engine::RenderTexture>(textureSize, textureSize, 16);
    texture_->Create();
    cam->targetTexture = texture_;
}

void MinimapCamera::LateUpdate() {
    engine::Transform* t = transform();
    if (engine::Transform* target = followTarget.get()) {
        engine::Vector3 p = target->position();
        t->set_position({p.x, p.y + height, p.z});
    }
    float yaw = 0.f;
    if (engine::Transform* r = rotationTarget.get()) yaw = r->rotation().eulerAngles().y;
    t->set_rotation(engine::Quaternion::Euler(90.f, yaw, 0.f));
    if (engine::Camera* cam = camera()) cam->orthographicSize = viewSize;
}

}  // namespace minimap
