#pragma once
// Draws the scene through every active camera: each renderer whose object has a mesh filter, each
// of the mesh's material slots with that slot's material (main colour and texture, grime where
// "_AddDirt" is set), lit by the scene's directional lights and ambient light, glowing where the
// material's emission is on and darker with a sheen where it is wet; then every live particle
// effect as streaks. No shadows. Draws are sorted by queue, then material, then mesh, so each
// material's state is set once per camera and the renderers of one mesh in one material are one
// instanced draw. What cannot change the picture is left out: renderers whose box stands outside
// the camera's view, triangles with no area, and the far side of a closed opaque surface seen
// from outside it. The engine's round primitives draw with fewer corners where they cover few
// pixels, so their outline stays as true as the pixels can show at a fraction of the cost.
#include <map>
#include <memory>
#include <vector>

#include "engine/media/Mesh.h"
#include "engine/window/Mat4.h"

namespace engine {
class Camera;
class Material;
class Renderer;
class RenderTexture;
class Texture;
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
    // The triangles handed to the GPU last frame, every instance counted.
    long long facesLastFrame() const { return faces_; }

private:
    struct GpuMesh {
        std::weak_ptr<const Mesh> source;
        unsigned vao = 0, vbo = 0, ibo = 0;
        int count = 0;
        std::vector<int> starts;  // each slot's first index
        Vector3 lo, hi;           // the vertices' box, in the mesh's own space
        // Per slot: +1 where its faces close round a volume and face out the way the engine winds
        // them, -1 where closed and wound the other way, 0 where open (every face may show).
        std::vector<int> sides;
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

    // Uniform locations, looked up once.
    struct Uniforms {
        int viewProj = -1, color = -1, tex = -1, hasTex = -1, lit = -1, ambient = -1;
        int lightCount = -1, emission = -1, wet = -1, dirt = -1;
        int lightDir[4] = {-1, -1, -1, -1}, lightColor[4] = {-1, -1, -1, -1};
    };
    // What one material sets, worked out once per camera.
    struct Look {
        float color[4] = {1, 1, 1, 1};
        unsigned texture = 0;
        bool lit = true;
        float emission[3] = {0, 0, 0};
        float wet = 0, dirt = 0;
        bool blend = false;  // see-through colour or texture
    };
    struct Item {
        const Renderer* renderer;
        GpuMesh* mesh;
        const Material* material;  // none: white
        int queue;
        int first, count;          // the slot's faces, as index offsets
        std::size_t look;
        std::size_t model;         // into models_
        int cull;                  // 0: both sides drawn; else which winding faces the camera
        float distance;            // squared, from the camera: near ones first hide the rest early
    };
    // Whether a texture has any see-through pixel, kept until its pixels change.
    bool SeeThrough(const std::shared_ptr<Texture>& tex);
    struct Alpha {
        std::weak_ptr<Texture> source;
        int version = -1;
        const void* data = nullptr;
        std::size_t size = 0;
        bool seeThrough = false;
    };
    std::map<const Texture*, Alpha> alpha_;

    TextureCache& textures_;
    unsigned program_ = 0;
    Uniforms u_;
    std::vector<Item> items_;  // kept between frames so the list does not reallocate
    std::vector<Look> looks_;
    std::vector<Mat4> models_;      // one a drawn renderer
    std::vector<float> instances_;  // the frame's model matrices, 16 floats an item
    unsigned instanceVbo_ = 0;
    std::map<const Mesh*, GpuMesh> meshes_;
    std::map<const RenderTexture*, Target> targets_;
    int drawn_ = 0;
    long long faces_ = 0;
    // The engine's round primitives, which have coarser levels to draw when small on screen.
    struct Round {
        const Mesh* mesh;
        PrimitiveType type;
    };
    std::vector<Round> rounds_;
    unsigned lineVao_ = 0, lineVbo_ = 0;
};

}  // namespace engine::gfx
