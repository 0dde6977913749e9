#include "engine/window/WorldRenderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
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
#include "engine/window/Mat4.h"
#include "engine/window/TextureCache.h"

namespace engine::gfx {

namespace {

constexpr int kMaxLights = 4;

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vNormal = mat3(uModel) * aNormal;
    vUv = aUv;
    gl_Position = uViewProj * uModel * vec4(aPos, 1.0);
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
out vec4 fragColor;
void main() {
    vec4 c = uColor;
    if (uHasTex != 0) c *= texture(uTex, vUv);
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

struct Drawn {
    Renderer* renderer;
    std::shared_ptr<const Mesh> mesh;
    int queue;
};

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
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->triangles.size() * sizeof(int)),
                 mesh->triangles.data(), GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    g.count = static_cast<int>(mesh->triangles.size());
    return &g;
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

    std::vector<Drawn> items;
    for (Renderer* r : FindObjectsOfType<Renderer>()) {
        if (!r->enabled() || !Shows(r->gameObject(), cam.cullingMask)) continue;
        auto* filter = r->GetComponent<MeshFilter>();
        if (!filter || !filter->sharedMesh) continue;
        auto mat = r->sharedMaterial();
        items.push_back({r, filter->sharedMesh, mat ? mat->renderQueue : 2000});
    }
    std::stable_sort(items.begin(), items.end(), [](const Drawn& a, const Drawn& b) { return a.queue < b.queue; });

    glUseProgram(program_);
    glUniformMatrix4fv(glGetUniformLocation(program_, "uViewProj"), 1, GL_FALSE, viewProj.m.data());
    Color amb = Scaled(RenderSettings::ambientLight, RenderSettings::ambientIntensity);
    glUniform3f(glGetUniformLocation(program_, "uAmbient"), amb.r, amb.g, amb.b);
    int lights = 0;
    for (Light* l : FindObjectsOfType<Light>()) {
        if (!l->enabled() || l->type != LightType::Directional || lights == kMaxLights) continue;
        Vector3 d = l->transform()->forward();
        Color c = Scaled(l->color, l->intensity);
        std::string i = std::to_string(lights);
        glUniform3f(glGetUniformLocation(program_, ("uLightDir[" + i + "]").c_str()), d.x, d.y, d.z);
        glUniform3f(glGetUniformLocation(program_, ("uLightColor[" + i + "]").c_str()), c.r, c.g, c.b);
        ++lights;
    }
    glUniform1i(glGetUniformLocation(program_, "uLightCount"), lights);
    glUniform1i(glGetUniformLocation(program_, "uTex"), 0);
    const GLint uModel = glGetUniformLocation(program_, "uModel"), uColor = glGetUniformLocation(program_, "uColor"),
                uHasTex = glGetUniformLocation(program_, "uHasTex"), uLit = glGetUniformLocation(program_, "uLit"),
                uEmission = glGetUniformLocation(program_, "uEmission"), uWet = glGetUniformLocation(program_, "uWet");

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    for (const auto& item : items) {
        GpuMesh* gm = MeshFor(item.mesh);
        if (!gm) continue;
        Transform* t = item.renderer->transform();
        Mat4 model = Mat4::TRS(t->position(), t->rotation(), t->lossyScale());
        glUniformMatrix4fv(uModel, 1, GL_FALSE, model.m.data());
        auto mat = item.renderer->sharedMaterial();
        MaterialPropertyBlock block;
        item.renderer->GetPropertyBlock(block);
        Color color = block.HasProperty("_Color") ? block.GetColor("_Color") : (mat ? mat->color() : Color::white());
        std::shared_ptr<Texture> tex = block.GetTexture("_MainTex");
        if (!tex && mat) tex = mat->mainTexture();
        unsigned name = textures_.Get(tex);
        glBindTexture(GL_TEXTURE_2D, name);
        glUniform1i(uHasTex, name != 0);
        glUniform4f(uColor, color.r, color.g, color.b, color.a);
        bool unlit = mat && (mat->shader.rfind("Unlit", 0) == 0 || mat->shader.rfind("UI", 0) == 0);
        glUniform1i(uLit, unlit ? 0 : 1);
        Color em = mat && mat->IsKeywordEnabled("_EMISSION") ? mat->GetColor("_EmissionColor") : Color::black();
        glUniform3f(uEmission, em.r, em.g, em.b);
        // "_Weetness" runs 0 (dry) to 30 (soaked) on rain materials.
        float wet = mat && mat->HasProperty("_Weetness") ? std::clamp(mat->GetFloat("_Weetness") / 30.f, 0.f, 1.f) : 0.f;
        glUniform1f(uWet, wet);
        // See-through surfaces (glass) leave what stands behind them to be drawn later (the rain).
        glDepthMask(color.a < 0.99f ? GL_FALSE : GL_TRUE);
        glBindVertexArray(gm->vao);
        glDrawElements(GL_TRIANGLES, gm->count, GL_UNSIGNED_INT, nullptr);
        ++drawn_;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glUniform1f(uWet, 0.f);
    glUniform3f(uEmission, 0, 0, 0);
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
    Mat4 identity = Mat4::TRS(Vector3(), Quaternion(), Vector3(1, 1, 1));
    glUniformMatrix4fv(glGetUniformLocation(program_, "uModel"), 1, GL_FALSE, identity.m.data());
    glUniform1i(glGetUniformLocation(program_, "uHasTex"), 0);
    glUniform1i(glGetUniformLocation(program_, "uLit"), 0);
    glDepthMask(GL_FALSE);
    for (const Batch& b : batches) {
        glUniform4f(glGetUniformLocation(program_, "uColor"), b.color.r, b.color.g, b.color.b, b.color.a);
        glDrawArrays(GL_LINES, b.first, b.count);
        ++drawn_;
    }
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace engine::gfx
