#pragma once
// Draws the scene through every active camera: each renderer whose object has a mesh filter,
// with its first material's main colour and texture, lit by the scene's directional lights and
// ambient light, glowing where the material's emission is on and darker with a sheen where it is
// wet; then every live particle effect as streaks. No shadows.
#include <map>
#include <memory>

#include "engine/media/Mesh.h"

namespace engine {
class Camera;
class RenderTexture;
}

namespace engine::gfx {

class TextureCache;

class WorldRenderer {
public:
    explicit WorldRenderer(TextureCache& textures);
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;
    ~WorldRenderer();

    // Cameras with a target texture first (their pictures feed the screen's), then the screen's
    // cameras by depth. A target's pixels are read back, so engine code sees the picture too.
    // The screen is cleared to black first, as a window with no camera shows.
    void Render(int screenWidth, int screenHeight);

    int drawnLastFrame() const { return drawn_; }

private:
    struct GpuMesh {
        std::weak_ptr<const Mesh> source;
        unsigned vao = 0, vbo = 0, ibo = 0;
        int count = 0;
    };
    struct Target {
        std::weak_ptr<RenderTexture> source;
        unsigned fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };
    void RenderCamera(Camera& cam, int x, int y, int w, int h);
    GpuMesh* MeshFor(const std::shared_ptr<const Mesh>& mesh);
    Target& TargetFor(const std::shared_ptr<RenderTexture>& rt);
    void Collect();
    void DrawParticles(int cullingMask);

    TextureCache& textures_;
    unsigned program_ = 0;
    std::map<const Mesh*, GpuMesh> meshes_;
    std::map<const RenderTexture*, Target> targets_;
    int drawn_ = 0;
    unsigned lineVao_ = 0, lineVbo_ = 0;
};

}  // namespace engine::gfx
