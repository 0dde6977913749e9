#include "engine/window/WorldRenderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/media/Camera.h"
#include "engine/media/Light.h"
#include "engine/media/ParticleSystem.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/RenderSettings.h"
#include "engine/media/RenderTexture.h"
#include "engine/media/Texture2D.h"
#include "engine/window/Mat4.h"
#include "engine/window/TextureCache.h"

namespace engine::gfx {

namespace {

constexpr int kMaxLights = 4;

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;  // one per drawn instance
uniform mat4 uViewProj;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vNormal = mat3(aModel) * aNormal;
    vUv = aUv;
    gl_Position = uViewProj * aModel * vec4(aPos, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform int uHasTex;
uniform int uLit;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform vec3 uLightDir[4];
uniform vec3 uLightColor[4];
uniform vec3 uEmission;
uniform float uWet;
uniform float uDirt;
out vec4 fragColor;
void main() {
    vec4 c = uColor;
    if (uHasTex != 0) c *= texture(uTex, vUv);
    if (uDirt > 0.0) {
        // Road grime: a muddy film, blotchy so it reads as dirt rather than a darker paint.
        float speck = fract(sin(dot(floor(vUv * 48.0), vec2(12.9898, 78.233))) * 43758.5453);
        c.rgb = mix(c.rgb, vec3(0.36, 0.30, 0.22), clamp(uDirt, 0.0, 1.0) * (0.45 + 0.25 * speck));
    }
    vec3 light = vec3(1.0);
    if (uLit != 0) {
        vec3 n = normalize(vNormal);
        light = uAmbient;
        for (int i = 0; i < uLightCount; ++i) light += max(dot(n, -uLightDir[i]), 0.0) * uLightColor[i];
    }
    vec3 lit = c.rgb * light;
    if (uWet > 0.0) {
        // Soaked surfaces darken and pick up a cool sheen from the sky-facing side.
        vec3 n = normalize(vNormal);
        lit = mix(lit, lit * 0.6 + vec3(0.05, 0.06, 0.08) * max(n.y, 0.0) * (uLit != 0 ? 1.0 : 0.0), uWet);
    }
    fragColor = vec4(lit + uEmission, c.a);
}
)";

unsigned Compile(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("shader: ") + log);
    }
    return s;
}

Color Scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

bool Shows(const GameObject* go, int mask) { return ((mask >> go->layer) & 1) != 0; }

// Whether the slot's faces [first, last) close round a volume, and which way they are wound: +1
// when the engine's winding (Cross(b - a, c - a) pointing out) faces out, -1 when it faces in, 0
// when the surface is open. Corners that stand at one place (a lathe's seam and poles, the faces
// of a box that each have their own corners) count as one; closed means every edge is crossed
// once each way. A surface whose faces cancel out (a sheet drawn from both sides) counts as open.
int ClosedSide(const Mesh& mesh, const std::vector<int>& tris, int first, int last, Vector3 lo, Vector3 hi) {
    if (last - first < 12) return 0;  // fewer than four faces close nothing
    const Vector3 size = hi - lo;
    const float eps = std::max({size.x, size.y, size.z, 1e-6f}) * 1e-4f;
    struct KeyHash {
        std::size_t operator()(const std::array<std::int64_t, 3>& k) const {
            return static_cast<std::size_t>(k[0] * 73856093 ^ k[1] * 19349663 ^ k[2] * 83492791);
        }
    };
    std::unordered_map<std::array<std::int64_t, 3>, std::vector<int>, KeyHash> cells;
    std::unordered_map<int, int> weld;  // vertex -> the first vertex at its place
    auto cellOf = [eps](Vector3 p) {
        return std::array<std::int64_t, 3>{static_cast<std::int64_t>(std::floor(p.x / eps)),
                                           static_cast<std::int64_t>(std::floor(p.y / eps)),
                                           static_cast<std::int64_t>(std::floor(p.z / eps))};
    };
    auto welded = [&](int v) {
        if (auto it = weld.find(v); it != weld.end()) return it->second;
        const Vector3 p = mesh.vertices[static_cast<std::size_t>(v)];
        const auto c = cellOf(p);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    auto it = cells.find({c[0] + dx, c[1] + dy, c[2] + dz});
                    if (it == cells.end()) continue;
                    for (int o : it->second) {
                        Vector3 q = mesh.vertices[static_cast<std::size_t>(o)];
                        if (std::abs(p.x - q.x) <= eps && std::abs(p.y - q.y) <= eps && std::abs(p.z - q.z) <= eps)
                            return weld[v] = o;
                    }
                }
        cells[c].push_back(v);
        return weld[v] = v;
    };
    std::unordered_map<std::uint64_t, int> edges;
    auto key = [](int a, int b) { return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b); };
    const Vector3 mid = (lo + hi) * 0.5f;
    double volume = 0, unsignedVolume = 0;
    for (int t = first; t + 2 < last; t += 3) {
        const int a = welded(tris[static_cast<std::size_t>(t)]), b = welded(tris[static_cast<std::size_t>(t) + 1]),
                  c = welded(tris[static_cast<std::size_t>(t) + 2]);
        if (a == b || b == c || c == a) continue;
        ++edges[key(a, b)];
        ++edges[key(b, c)];
        ++edges[key(c, a)];
        const Vector3 pa = mesh.vertices[static_cast<std::size_t>(a)] - mid, pb = mesh.vertices[static_cast<std::size_t>(b)] - mid,
                      pc = mesh.vertices[static_cast<std::size_t>(c)] - mid;
        const double v = Vector3::Dot(pa, Vector3::Cross(pb, pc));
        volume += v;
        unsignedVolume += std::abs(v);
    }
    for (const auto& [k, n] : edges) {
        auto back = edges.find((k << 32) | (k >> 32));
        if (back == edges.end() || back->second != n) return 0;
    }
    if (unsignedVolume <= 0 || std::abs(volume) < 0.5 * unsignedVolume) return 0;
    return volume > 0 ? 1 : -1;
}

// The six planes of what a camera sees (a, b, c, d with a·x + b·y + c·z + d >= 0 inside).
std::array<std::array<float, 4>, 6> ViewPlanes(const Mat4& vp) {
    std::array<std::array<float, 4>, 6> planes{};
    for (int i = 0; i < 6; ++i) {
        const int row = i / 2;
        const float sign = i % 2 == 0 ? 1.f : -1.f;
        for (int c = 0; c < 4; ++c) planes[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)] = vp.at(3, c) + sign * vp.at(row, c);
    }
    return planes;
}

// The world box of a mesh's own box [lo, hi] under `model`, as centre and half size.
void WorldBox(const Mat4& model, Vector3 lo, Vector3 hi, Vector3& centre, Vector3& half) {
    const Vector3 c = (lo + hi) * 0.5f, e = (hi - lo) * 0.5f;
    float cc[3], ee[3];
    for (int r = 0; r < 3; ++r) {
        cc[r] = model.at(r, 0) * c.x + model.at(r, 1) * c.y + model.at(r, 2) * c.z + model.at(r, 3);
        ee[r] = std::abs(model.at(r, 0)) * e.x + std::abs(model.at(r, 1)) * e.y + std::abs(model.at(r, 2)) * e.z;
    }
    centre = {cc[0], cc[1], cc[2]};
    half = {ee[0], ee[1], ee[2]};
}

// How far a round outline may stray from its curve, in pixels, before more corners are drawn.
constexpr float kOutlineError = 0.5f;

// The coarsest level whose outline, `pixels` in radius on screen, keeps within the allowed error.
int LevelFor(float pixels) {
    for (int level = Mesh::kPrimitiveLevels - 1; level > 0; --level)
        if (pixels * (1.f - std::cos(Mathf::PI / static_cast<float>(Mesh::PrimitiveSegments(level)))) <= kOutlineError)
            return level;
    return 0;
}

bool OutsideView(const std::array<std::array<float, 4>, 6>& planes, Vector3 c, Vector3 e) {
    for (const auto& p : planes)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] + std::abs(p[0]) * e.x + std::abs(p[1]) * e.y + std::abs(p[2]) * e.z < 0)
            return true;
    return false;
}

}  // namespace

WorldRenderer::WorldRenderer(TextureCache& textures) : textures_(textures) {
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertex), fs = Compile(GL_FRAGMENT_SHADER, kFragment);
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) throw std::runtime_error("shader program did not link");
    auto at = [this](const char* name) { return glGetUniformLocation(program_, name); };
    u_.viewProj = at("uViewProj");
    u_.color = at("uColor");
    u_.tex = at("uTex");
    u_.hasTex = at("uHasTex");
    u_.lit = at("uLit");
    u_.ambient = at("uAmbient");
    u_.lightCount = at("uLightCount");
    u_.emission = at("uEmission");
    u_.wet = at("uWet");
    u_.dirt = at("uDirt");
    for (int i = 0; i < kMaxLights; ++i) {
        const std::string n = std::to_string(i);
        u_.lightDir[i] = at(("uLightDir[" + n + "]").c_str());
        u_.lightColor[i] = at(("uLightColor[" + n + "]").c_str());
    }
    for (PrimitiveType type : {PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder})
        rounds_.push_back({Mesh::Primitive(type).get(), type});
}

WorldRenderer::~WorldRenderer() {
    for (auto& [k, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [k, t] : targets_) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        glDeleteRenderbuffers(1, &t.depth);
    }
    if (lineVbo_) glDeleteBuffers(1, &lineVbo_);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (lineVao_) glDeleteVertexArrays(1, &lineVao_);
    glDeleteProgram(program_);
}

WorldRenderer::GpuMesh* WorldRenderer::MeshFor(const std::shared_ptr<const Mesh>& mesh) {
    auto& g = meshes_[mesh.get()];
    if (g.vao && !g.source.expired()) return &g;
    if (!mesh->IsValid() || mesh->triangles.empty()) return nullptr;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    g.source = mesh;
    std::vector<float> data;
    data.reserve(mesh->vertices.size() * 8);
    for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
        Vector3 p = mesh->vertices[i];
        Vector3 n = mesh->normals.empty() ? Vector3{0, 1, 0} : mesh->normals[i];
        Vector2 t = mesh->uv.empty() ? Vector2{} : mesh->uv[i];
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
    }
    // Faces with two corners at one place cover no pixel: left out, each slot's start moved up.
    const std::vector<int> given = mesh->subMeshStarts.empty() ? std::vector<int>{0} : mesh->subMeshStarts;
    std::vector<int> tris;
    tris.reserve(mesh->triangles.size());
    g.starts.clear();
    for (std::size_t slot = 0; slot < given.size(); ++slot) {
        g.starts.push_back(static_cast<int>(tris.size()));
        const std::size_t end = slot + 1 < given.size() ? static_cast<std::size_t>(given[slot + 1]) : mesh->triangles.size();
        for (std::size_t t = static_cast<std::size_t>(given[slot]); t + 2 < end; t += 3) {
            const int a = mesh->triangles[t], b = mesh->triangles[t + 1], c = mesh->triangles[t + 2];
            const Vector3 &pa = mesh->vertices[static_cast<std::size_t>(a)], &pb = mesh->vertices[static_cast<std::size_t>(b)],
                          &pc = mesh->vertices[static_cast<std::size_t>(c)];
            if (pa == pb || pb == pc || pc == pa) continue;
            tris.insert(tris.end(), {a, b, c});
        }
    }
    g.lo = g.hi = mesh->vertices.empty() ? Vector3{} : mesh->vertices.front();
    for (const Vector3& p : mesh->vertices) {
        g.lo = {std::min(g.lo.x, p.x), std::min(g.lo.y, p.y), std::min(g.lo.z, p.z)};
        g.hi = {std::max(g.hi.x, p.x), std::max(g.hi.y, p.y), std::max(g.hi.z, p.z)};
    }
    g.sides.clear();
    for (std::size_t slot = 0; slot < g.starts.size(); ++slot) {
        const int last = slot + 1 < g.starts.size() ? g.starts[slot + 1] : static_cast<int>(tris.size());
        g.sides.push_back(ClosedSide(*mesh, tris, g.starts[slot], last, g.lo, g.hi));
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(tris.size() * sizeof(int)), tris.data(), GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    // The model matrix, a column an attribute, from the frame's instance buffer (pointed at per draw).
    for (int c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(3 + c);
        glVertexAttribDivisor(3 + c, 1);
    }
    glBindVertexArray(0);
    g.count = static_cast<int>(tris.size());
    return &g;
}

bool WorldRenderer::SeeThrough(const std::shared_ptr<Texture>& tex) {
    const auto& px = tex->DevicePixels();
    Alpha& a = alpha_[tex.get()];
    const auto* t2d = dynamic_cast<const Texture2D*>(tex.get());
    const int version = t2d ? t2d->applyCount() : 0;
    if (a.source.expired() || a.version != version || a.data != px.data() || a.size != px.size()) {
        a.source = tex;
        a.version = version;
        a.data = px.data();
        a.size = px.size();
        a.seeThrough = false;
        for (std::size_t i = 3; i < px.size(); i += 4)
            if (px[i] < 250) {
                a.seeThrough = true;
                break;
            }
    }
    return a.seeThrough;
}

WorldRenderer::Target& WorldRenderer::TargetFor(const std::shared_ptr<RenderTexture>& rt) {
    auto& t = targets_[rt.get()];
    if (t.fbo && !t.source.expired() && t.width == rt->width() && t.height == rt->height()) return t;
    if (!t.fbo) {
        glGenFramebuffers(1, &t.fbo);
        glGenTextures(1, &t.color);
        glGenRenderbuffers(1, &t.depth);
    }
    t.source = rt;
    t.width = rt->width();
    t.height = rt->height();
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.width, t.height);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return t;
}

void WorldRenderer::Collect() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(alpha_, [](const auto& entry) { return entry.second.source.expired(); });
    for (auto it = targets_.begin(); it != targets_.end();) {
        if (it->second.source.expired()) {
            glDeleteFramebuffers(1, &it->second.fbo);
            glDeleteTextures(1, &it->second.color);
            glDeleteRenderbuffers(1, &it->second.depth);
            it = targets_.erase(it);
        } else {
            ++it;
        }
    }
}

void WorldRenderer::Render(int screenWidth, int screenHeight) {
    drawn_ = 0;
    faces_ = 0;
    Collect();
    textures_.ClearRenderTargets();
    std::vector<Camera*> cams;
    for (Camera* c : Camera::allCameras())
        if (c->isActiveAndEnabled()) cams.push_back(c);
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) {
        if ((a->targetTexture != nullptr) != (b->targetTexture != nullptr)) return a->targetTexture != nullptr;
        return a->depth < b->depth;
    });

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenWidth, screenHeight);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (Camera* cam : cams) {
        int w = screenWidth, h = screenHeight;
        std::shared_ptr<RenderTexture> rt = cam->targetTexture;
        if (rt) {
            Target& t = TargetFor(rt);
            glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
            w = t.width;
            h = t.height;
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        Rect r = cam->rect;
        int x0 = static_cast<int>(std::clamp(r.x, 0.f, 1.f) * w), y0 = static_cast<int>(std::clamp(r.y, 0.f, 1.f) * h);
        int x1 = static_cast<int>(std::clamp(r.xMax(), 0.f, 1.f) * w), y1 = static_cast<int>(std::clamp(r.yMax(), 0.f, 1.f) * h);
        if (x1 > x0 && y1 > y0) RenderCamera(*cam, x0, y0, x1 - x0, y1 - y0);
        if (rt) {
            // Engine code reads render targets (captures, the minimap's picture): keep them true.
            auto& px = rt->MutablePixels();
            px.resize(static_cast<std::size_t>(w) * h * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
            textures_.SetRenderTarget(rt.get(), targets_[rt.get()].color);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screenWidth, screenHeight);
}

void WorldRenderer::RenderCamera(Camera& cam, int x, int y, int w, int h) {
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    switch (cam.clearFlags) {
        case CameraClearFlags::Skybox: {
            Color sky{0.46f, 0.62f, 0.84f, 1.f};
            if (RenderSettings::skybox && RenderSettings::skybox->HasProperty("_Tint"))
                sky = RenderSettings::skybox->GetColor("_Tint");
            glClearColor(sky.r, sky.g, sky.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::SolidColor:
            glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, cam.backgroundColor.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    glDisable(GL_SCISSOR_TEST);

    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    Transform* ct = cam.transform();
    Mat4 proj = cam.orthographic ? Mat4::Orthographic(cam.orthographicSize, aspect, cam.nearClipPlane, cam.farClipPlane)
                                 : Mat4::Perspective(cam.fieldOfView, aspect, cam.nearClipPlane, cam.farClipPlane);
    Mat4 viewProj = proj * Mat4::View(ct->position(), ct->rotation());

    // What each renderer draws, one item per material slot of its mesh.
    items_.clear();
    looks_.clear();
    std::map<const Material*, std::size_t> lookOf;
    auto lookFor = [&](const Material* mat) {
        auto [it, added] = lookOf.try_emplace(mat, looks_.size());
        if (!added) return it->second;
        Look look;
        Color color = mat ? mat->color() : Color::white();
        look.color[0] = color.r, look.color[1] = color.g, look.color[2] = color.b, look.color[3] = color.a;
        look.texture = mat ? textures_.Get(mat->mainTexture()) : 0;
        look.blend = color.a < 0.99f || (look.texture && mat && SeeThrough(mat->mainTexture()));
        look.lit = !(mat && (mat->shader.rfind("Unlit", 0) == 0 || mat->shader.rfind("UI", 0) == 0));
        if (mat && mat->IsKeywordEnabled("_EMISSION")) {
            Color em = mat->GetColor("_EmissionColor");
            look.emission[0] = em.r, look.emission[1] = em.g, look.emission[2] = em.b;
        }
        // "_Weetness" runs 0 (dry) to 30 (soaked) on rain materials.
        look.wet = mat && mat->HasProperty("_Weetness") ? std::clamp(mat->GetFloat("_Weetness") / 30.f, 0.f, 1.f) : 0.f;
        look.dirt = mat && mat->HasProperty("_AddDirt") ? std::clamp(mat->GetFloat("_AddDirt"), 0.f, 1.f) : 0.f;
        looks_.push_back(look);
        return it->second;
    };
    // A property block overrides the material's colour, texture or glow for its renderer alone.
    auto ownLook = [&](const Renderer* r, const Material* mat) {
        Look own = looks_[lookFor(mat)];
        MaterialPropertyBlock block;
        r->GetPropertyBlock(block);
        if (block.HasProperty("_Color")) {
            Color c = block.GetColor("_Color");
            own.color[0] = c.r, own.color[1] = c.g, own.color[2] = c.b, own.color[3] = c.a;
        }
        if (auto tex = block.GetTexture("_MainTex")) own.texture = textures_.Get(tex);
        if (block.HasProperty("_EmissionColor")) {
            Color e = block.GetColor("_EmissionColor");
            own.emission[0] = e.r, own.emission[1] = e.g, own.emission[2] = e.b;
        }
        looks_.push_back(own);
        return looks_.size() - 1;
    };
    const auto planes = ViewPlanes(viewProj);
    const Vector3 eye = ct->position();
    // Closer than this to the eye, the near plane may cut into a surface and show its inside.
    const float tanHalf = std::tan(cam.fieldOfView * Mathf::Deg2Rad * 0.5f);
    const float nearReach = cam.nearClipPlane * std::sqrt(1.f + tanHalf * tanHalf * (1.f + aspect * aspect)) * 1.01f + 1e-3f;
    // Pixels on screen per unit of size at unit depth (or at any depth, seen orthographically).
    const float pixelsPerUnit = cam.orthographic ? static_cast<float>(h) * 0.5f / std::max(cam.orthographicSize, 1e-6f)
                                                 : static_cast<float>(h) * 0.5f / std::max(tanHalf, 1e-6f);
    const Vector3 ahead = ct->forward();
    models_.clear();
    for (Renderer* r : Renderer::all()) {
        if (!r->isActiveAndEnabled() || !Shows(r->gameObject(), cam.cullingMask)) continue;
        auto* filter = r->GetComponent<MeshFilter>();
        if (!filter || !filter->sharedMesh) continue;
        GpuMesh* gm = MeshFor(filter->sharedMesh);
        if (!gm) continue;
        Transform* t = r->transform();
        const Vector3 scale = t->lossyScale();
        const Mat4 model = Mat4::TRS(t->position(), t->rotation(), scale);
        Vector3 centre, half;
        WorldBox(model, gm->lo, gm->hi, centre, half);
        if (OutsideView(planes, centre, half)) continue;
        const Vector3 off = eye - centre;
        const bool eyeOutside = std::abs(off.x) > half.x + nearReach || std::abs(off.y) > half.y + nearReach ||
                                std::abs(off.z) > half.z + nearReach;
        const int mirrored = scale.x * scale.y * scale.z < 0 ? -1 : 1;
        for (const Round& round : rounds_) {
            if (round.mesh != filter->sharedMesh.get()) continue;
            // Its size on screen where its nearest part could stand; nearer than the near plane, full detail.
            const float radius = 0.5f * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
            const float depth = Vector3::Dot(centre - eye, ahead) - half.magnitude();
            const float pixels = cam.orthographic ? radius * pixelsPerUnit
                                 : depth > cam.nearClipPlane ? radius * pixelsPerUnit / depth
                                                             : std::numeric_limits<float>::infinity();
            if (const int level = LevelFor(pixels); level > 0)
                if (GpuMesh* coarse = MeshFor(Mesh::PrimitiveLevel(round.type, level))) gm = coarse;
            break;
        }
        const std::size_t modelIndex = models_.size();
        models_.push_back(model);
        const auto& mats = r->sharedMaterials();
        const bool ownBlock = r->HasPropertyBlock();
        for (std::size_t slot = 0; slot < gm->starts.size(); ++slot) {
            // A slot without a material is not drawn, except the first (white), as before.
            const Material* mat = slot < mats.size() ? mats[slot].get() : nullptr;
            if (slot > 0 && !mat) continue;
            int first = gm->starts[slot];
            int last = slot + 1 < gm->starts.size() ? gm->starts[slot + 1] : gm->count;
            if (last <= first) continue;
            const std::size_t look = ownBlock ? ownLook(r, mat) : lookFor(mat);
            // The far side of a closed opaque surface is always behind its near side.
            int cull = 0;
            if (gm->sides[slot] != 0 && !looks_[look].blend && looks_[look].color[3] >= 0.99f && eyeOutside && !cam.orthographic)
                cull = gm->sides[slot] * mirrored > 0 ? 1 : 2;
            Vector3 d = t->position() - eye;
            items_.push_back({r, gm, mat, mat ? mat->renderQueue : 2000, first, last - first, look, modelIndex, cull,
                              d.x * d.x + d.y * d.y + d.z * d.z});
        }
    }
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.queue >= 3000) return false;  // see-through queues keep the scene's order
        if (a.material != b.material) return a.material < b.material;
        if (a.look != b.look) return a.look < b.look;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.first != b.first) return a.first < b.first;
        if (a.cull != b.cull) return a.cull < b.cull;
        return a.distance < b.distance;
    });

    glUseProgram(program_);
    glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, viewProj.m.data());
    Color amb = Scaled(RenderSettings::ambientLight, RenderSettings::ambientIntensity);
    glUniform3f(u_.ambient, amb.r, amb.g, amb.b);
    int lights = 0;
    for (Light* l : FindObjectsOfType<Light>()) {
        if (!l->enabled() || l->type != LightType::Directional || lights == kMaxLights) continue;
        Vector3 d = l->transform()->forward();
        Color c = Scaled(l->color, l->intensity);
        glUniform3f(u_.lightDir[lights], d.x, d.y, d.z);
        glUniform3f(u_.lightColor[lights], c.r, c.g, c.b);
        ++lights;
    }
    glUniform1i(u_.lightCount, lights);
    glUniform1i(u_.tex, 0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    const Look* current = nullptr;
    int culling = 0;
    auto apply = [&](const Look& look) {
        glBindTexture(GL_TEXTURE_2D, look.texture);
        glUniform1i(u_.hasTex, look.texture != 0);
        glUniform4fv(u_.color, 1, look.color);
        glUniform1i(u_.lit, look.lit ? 1 : 0);
        glUniform3fv(u_.emission, 1, look.emission);
        glUniform1f(u_.wet, look.wet);
        glUniform1f(u_.dirt, look.dirt);
        // See-through surfaces (glass) leave what stands behind them to be drawn later (the rain).
        glDepthMask(look.color[3] < 0.99f ? GL_FALSE : GL_TRUE);
        // Blending reads every covered pixel back: only for what lets the scene show through.
        if (look.blend) glEnable(GL_BLEND);
        else glDisable(GL_BLEND);
    };
    // Every item's model matrix, in draw order; runs of one mesh slot in one look draw at once.
    instances_.resize(items_.size() * 16);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Mat4& model = models_[items_[i].model];
        std::copy(model.m.begin(), model.m.end(), instances_.begin() + static_cast<std::ptrdiff_t>(i * 16));
    }
    if (!instanceVbo_) glGenBuffers(1, &instanceVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(float)), instances_.data(), GL_STREAM_DRAW);
    for (std::size_t i = 0; i < items_.size();) {
        const Item& item = items_[i];
        std::size_t run = 1;
        while (i + run < items_.size() && items_[i + run].look == item.look && items_[i + run].mesh == item.mesh &&
               items_[i + run].first == item.first && items_[i + run].count == item.count && items_[i + run].cull == item.cull)
            ++run;
        if (current != &looks_[item.look]) {
            current = &looks_[item.look];
            apply(*current);
        }
        if (item.cull != culling) {
            if (item.cull == 0) {
                glDisable(GL_CULL_FACE);
            } else {
                // The view mirrors the left-handed world, so the engine's outward winding turns clockwise.
                glEnable(GL_CULL_FACE);
                glFrontFace(item.cull == 1 ? GL_CW : GL_CCW);
            }
            culling = item.cull;
        }
        glBindVertexArray(item.mesh->vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        for (int c = 0; c < 4; ++c)
            glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, 16 * sizeof(float),
                                  reinterpret_cast<const void*>((i * 16 + static_cast<std::size_t>(c) * 4) * sizeof(float)));
        glDrawElementsInstanced(GL_TRIANGLES, item.count, GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(static_cast<std::uintptr_t>(item.first) * sizeof(int)),
                                static_cast<GLsizei>(run));
        drawn_ += static_cast<int>(run);
        faces_ += static_cast<long long>(item.count / 3) * static_cast<long long>(run);
        i += run;
    }
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    glEnable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glUniform1f(u_.wet, 0.f);
    glUniform1f(u_.dirt, 0.f);
    glUniform3f(u_.emission, 0, 0, 0);
    DrawParticles(cam.cullingMask);
    glDisable(GL_DEPTH_TEST);
}

// Each particle is a streak at a fixed place of the shape's box (from its index), moved along the
// object's forward axis by its age, so a steady effect looks the same from frame to frame.
void WorldRenderer::DrawParticles(int cullingMask) {
    struct Batch {
        Color color;
        int first, count;
    };
    std::vector<float> verts;
    std::vector<Batch> batches;
    for (ParticleSystem* ps : FindObjectsOfType<ParticleSystem>()) {
        if (!ps->enabled() || !Shows(ps->gameObject(), cullingMask)) continue;
        int n = std::min(ps->particleCount(), 6000);
        if (n <= 0) continue;
        Transform* t = ps->transform();
        const Vector3 o = t->position(), right = t->right(), up = t->up(), fwd = t->forward();
        const Vector3 box = ps->shape.boxSize;
        const float life = std::max(ps->main.startLifetime, 0.01f), speed = ps->main.startSpeed;
        const float len = ps->main.startSize, now = static_cast<float>(Time::time);
        Batch b{ps->main.startColor, static_cast<int>(verts.size() / 3), 0};
        std::uint32_t h = 2166136261u;
        auto next = [&h] {
            h ^= h << 13;
            h ^= h >> 17;
            h ^= h << 5;
            return static_cast<float>(h & 0xffffff) / 16777215.f;
        };
        for (int i = 0; i < n; ++i) {
            Vector3 at = o + right * ((next() - 0.5f) * box.x) + up * ((next() - 0.5f) * box.y) +
                         fwd * ((next() - 0.5f) * box.z);
            float age = std::fmod(now + next() * life, life);
            Vector3 a = at + fwd * (speed * age), e = a + fwd * len;
            verts.insert(verts.end(), {a.x, a.y, a.z, e.x, e.y, e.z});
            b.count += 2;
        }
        batches.push_back(b);
    }
    if (batches.empty()) return;
    if (!lineVao_) {
        glGenVertexArrays(1, &lineVao_);
        glGenBuffers(1, &lineVbo_);
        glBindVertexArray(lineVao_);
        glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    }
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(float)), verts.data(), GL_STREAM_DRAW);
    // Streaks stand in world space: the model matrix attribute holds the identity.
    for (int c = 0; c < 4; ++c) glVertexAttrib4f(3 + c, c == 0, c == 1, c == 2, c == 3);
    glUniform1i(u_.hasTex, 0);
    glUniform1i(u_.lit, 0);
    glDepthMask(GL_FALSE);
    for (const Batch& b : batches) {
        glUniform4f(u_.color, b.color.r, b.color.g, b.color.b, b.color.a);
        glDrawArrays(GL_LINES, b.first, b.count);
        ++drawn_;
    }
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace engine::gfx
