#include "engine/window/CanvasRenderer.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/core/World.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Text.h"
#include "engine/window/TextureCache.h"

namespace engine::gfx {

namespace {

// The atlas is rasterised once at this size and scaled for every font size on screen.
constexpr float kAtlasPixels = 48.f;

struct Box {
    float x0, y0, x1, y1;  // top-left origin, y down, as the draw lists take them
};

Box ToDraw(Rect r, int screenHeight) {
    float h = static_cast<float>(screenHeight);
    return {r.xMin(), h - r.yMax(), r.xMax(), h - r.yMin()};
}

ImU32 Pack(Color c) {
    auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

float GroupAlpha(const GameObject* go) {
    float a = 1.f;
    for (const Transform* t = go->transform(); t; t = t->parent())
        for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>())
            if (g->enabled()) a *= g->alpha;
    return a;
}

bool IsSelfOrBelow(const GameObject* go, const GameObject* other) {
    for (const Transform* t = other ? other->transform() : nullptr; t; t = t->parent())
        if (t->gameObject() == go) return true;
    return false;
}

Color Tint(const Graphic* g, const Selectable* s, const PointerState& pointer) {
    if (!s && g) s = g->GetComponent<Selectable>();
    if (!s || !s->enabled()) return Color::white();
    if (!s->CanBeUsed()) return s->colors.disabledColor;
    if (IsSelfOrBelow(s->gameObject(), pointer.pressed)) return s->colors.pressedColor;
    if (IsSelfOrBelow(s->gameObject(), pointer.hovered)) return s->colors.highlightedColor;
    EventSystem* es = EventSystem::current();
    if (es && es->currentSelectedGameObject() == s->gameObject()) return s->colors.selectedColor;
    return s->colors.normalColor;
}

// Whether objects below the widget draw it; its own graphic is only its touch area.
bool HasChildGraphics(const Component* c) {
    for (Transform* ch : c->transform()->children())
        if (!ch->gameObject()->GetComponentsInChildren<Graphic>().empty()) return true;
    return false;
}

struct Line {
    const char* begin;
    const char* end;
    float width;
};

// The text broken at its newlines and wherever a word passes the width.
std::vector<Line> Wrap(const ImFont* font, float size, const std::string& text, float width) {
    std::vector<Line> lines;
    const char* p = text.c_str();
    const char* end = p + text.size();
    const float scale = size / font->FontSize;
    while (p <= end) {
        const char* nl = p;
        while (nl < end && *nl != '\n') ++nl;
        const char* q = p;
        do {
            const char* cut = width > 0 ? font->CalcWordWrapPositionA(scale, q, nl, width) : nl;
            if (cut == q && q < nl) ++cut;  // a single glyph wider than the box still shows
            float w = font->CalcTextSizeA(size, FLT_MAX, 0, q, cut).x;
            lines.push_back({q, cut, w});
            q = cut;
            while (q < nl && *q == ' ') ++q;
        } while (q < nl);
        p = nl + 1;
    }
    return lines;
}

void DrawText(ImDrawList* dl, const ImFont* font, const std::string& str, int fontSize, TextAnchor alignment, Box box,
              ImVec4 clip, float scale, Color color) {
    const float size = static_cast<float>(fontSize) * scale;
    if (size <= 0 || str.empty()) return;
    auto lines = Wrap(font, size, str, box.x1 - box.x0);
    const float total = size * static_cast<float>(lines.size());
    const int a = static_cast<int>(alignment);
    const int row = a / 3, col = a % 3;  // upper/middle/lower, left/centre/right
    float y = box.y0 + (row == 0 ? 0.f : row == 1 ? (box.y1 - box.y0 - total) * 0.5f : box.y1 - box.y0 - total);
    for (const auto& l : lines) {
        float x = box.x0 + (col == 0 ? 0.f : col == 1 ? (box.x1 - box.x0 - l.width) * 0.5f : box.x1 - box.x0 - l.width);
        dl->AddText(font, size, {std::floor(x), std::floor(y)}, Pack(color), l.begin, l.end, 0.f, &clip);
        y += size;
    }
}

}  // namespace

CanvasRenderer::CanvasRenderer(TextureCache& textures, const std::string& fontPath) : textures_(textures) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2000, 0x206F, 0};
    font_ = io.Fonts->AddFontFromFileTTF(fontPath.c_str(), kAtlasPixels, nullptr, ranges);
    if (!font_) {
        ImGui::DestroyContext();
        throw std::runtime_error("cannot read the UI font " + fontPath);
    }
    io.Fonts->Build();  // texts are measured before the first frame is drawn
    ImGui_ImplOpenGL3_Init("#version 330 core");
}

CanvasRenderer::~CanvasRenderer() {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
}

float CanvasRenderer::MeasureLine(const std::string& text, float fontSize) const {
    return font_->CalcTextSizeA(fontSize, FLT_MAX, 0, text.c_str(), text.c_str() + text.size()).x;
}

void CanvasRenderer::Draw(int screenWidth, int screenHeight, const PointerState& pointer, double time) {
    drawn_ = 0;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
    io.DeltaTime = 1.f / 60.f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    EventSystem* es = EventSystem::current();
    GameObject* selected = es ? es->currentSelectedGameObject() : nullptr;

    for (Canvas* canvas : CanvasLayout::RootCanvases()) {
        const float scale = canvas->transform()->lossyScale().x;
        // Sliders and toggles whose scene gave them no pictures below them get a plain look, drawn
        // in their place among the canvas's pictures, so a panel opened over them covers them.
        struct Plain {
            int rank;
            Slider* slider;
            Toggle* toggle;
        };
        std::vector<Plain> plain;
        for (Slider* sl : canvas->GetComponentsInChildren<Slider>())
            if (sl->isActiveAndEnabled() && !HasChildGraphics(sl)) plain.push_back({0, sl, nullptr});
        for (Toggle* tg : canvas->GetComponentsInChildren<Toggle>())
            if (tg->isActiveAndEnabled() && !HasChildGraphics(tg)) plain.push_back({0, nullptr, tg});
        // Places in the hierarchy are numbered only on a canvas that has such a widget.
        std::unordered_map<const Transform*, int> rank;
        if (!plain.empty()) {
            int next = 0;
            auto number = [&](auto& self, const Transform* t) -> void {
                rank[t] = next++;
                for (const Transform* c : t->children()) self(self, c);
            };
            number(number, canvas->transform());
            for (Plain& p : plain) p.rank = rank[p.slider ? p.slider->transform() : p.toggle->transform()];
            std::sort(plain.begin(), plain.end(), [](const Plain& a, const Plain& b) { return a.rank < b.rank; });
        }
        std::size_t nextPlain = 0;
        auto drawPlainBefore = [&](int before) {
            for (; nextPlain < plain.size() && plain[nextPlain].rank < before; ++nextPlain) {
                if (Slider* sl = plain[nextPlain].slider) {
                    Box b = ToDraw(CanvasLayout::ScreenRect(sl->GetComponent<RectTransform>()), screenHeight);
                    float a = GroupAlpha(sl->gameObject()), mid = (b.y0 + b.y1) * 0.5f, half = std::max(2.f, (b.y1 - b.y0) * 0.2f);
                    float x = b.x0 + (b.x1 - b.x0) * sl->normalizedValue();
                    dl->AddRectFilled({b.x0, mid - half}, {b.x1, mid + half}, Pack({0.15f, 0.15f, 0.18f, 0.8f * a}), half);
                    dl->AddRectFilled({b.x0, mid - half}, {x, mid + half}, Pack({0.95f, 0.75f, 0.2f, a}), half);
                    if (sl->interactable) dl->AddCircleFilled({x, mid}, half * 2.f, Pack({1, 1, 1, a}));
                } else if (Toggle* tg = plain[nextPlain].toggle) {
                    Box b = ToDraw(CanvasLayout::ScreenRect(tg->GetComponent<RectTransform>()), screenHeight);
                    float side = std::min(b.x1 - b.x0, b.y1 - b.y0), a = GroupAlpha(tg->gameObject());
                    ImVec2 p0{b.x0, (b.y0 + b.y1 - side) * 0.5f}, p1{b.x0 + side, (b.y0 + b.y1 + side) * 0.5f};
                    dl->AddRectFilled(p0, p1, Pack(Mul({1, 1, 1, a}, Tint(nullptr, tg, pointer))));
                    if (tg->isOn())
                        dl->AddRectFilled({p0.x + side * 0.25f, p0.y + side * 0.25f}, {p1.x - side * 0.25f, p1.y - side * 0.25f},
                                          Pack({0.1f, 0.5f, 0.2f, a}));
                }
                ++drawn_;
            }
        };
        for (Graphic* g : CanvasLayout::DrawOrder(canvas)) {
            if (nextPlain < plain.size()) drawPlainBefore(rank[g->transform()]);
            RectTransform* rt = g->rectTransform();
            if (!rt) continue;
            Box box = ToDraw(CanvasLayout::ScreenRect(rt), screenHeight);
            Box clip = ToDraw(CanvasLayout::ClipRect(g), screenHeight);
            Color color = Mul(g->color, Tint(g, nullptr, pointer));
            color.a *= GroupAlpha(g->gameObject());
            if (color.a <= 0.f) continue;
            dl->PushClipRect({clip.x0, clip.y0}, {clip.x1, clip.y1}, true);
            if (auto* img = dynamic_cast<Image*>(g)) {
                float fill = img->fillAmount();
                float x1 = box.x0 + (box.x1 - box.x0) * fill;
                unsigned tex = img->sprite ? textures_.Get(img->sprite->texture()) : 0;
                if (tex) {
                    const auto& t = img->sprite->texture();
                    Rect sr = img->sprite->rect();
                    float tw = static_cast<float>(t->width()), th = static_cast<float>(t->height());
                    float u0 = sr.xMin() / tw, u1 = sr.xMax() / tw, v0 = sr.yMin() / th, v1 = sr.yMax() / th;
                    dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), {box.x0, box.y0}, {x1, box.y1},
                                 {u0, v1}, {u0 + (u1 - u0) * fill, v0}, Pack(color));
                } else {
                    // What a finger can use has rounded corners; fields have an edge on light screens.
                    const Selectable* use = g->GetComponent<Selectable>();
                    const float round = use && fill >= 1.f ? std::min(10.f * scale, (box.y1 - box.y0) * 0.3f) : 0.f;
                    dl->AddRectFilled({box.x0, box.y0}, {x1, box.y1}, Pack(color), round);
                    if (dynamic_cast<const InputField*>(use))
                        dl->AddRect({box.x0, box.y0}, {box.x1, box.y1}, Pack({0.45f, 0.48f, 0.54f, color.a}), round, 0,
                                    std::max(1.f, 1.5f * scale));
                }
            } else if (auto* raw = dynamic_cast<RawImage*>(g)) {
                unsigned tex = textures_.Get(raw->texture);
                if (tex)
                    dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), {box.x0, box.y0}, {box.x1, box.y1},
                                 {0, 1}, {1, 0}, Pack(color));
                else
                    dl->AddRectFilled({box.x0, box.y0}, {box.x1, box.y1}, Pack(color));
            } else if (auto* text = dynamic_cast<Text*>(g)) {
                ImVec4 c{std::max(box.x0, clip.x0), std::max(box.y0, clip.y0), std::min(box.x1, clip.x1),
                         std::min(box.y1, clip.y1)};
                dl->PushClipRect({c.x, c.y}, {c.z, c.w}, true);
                DrawText(dl, font_, text->text, text->fontSize, text->alignment, box, c, scale, color);
                dl->PopClipRect();
            }
            dl->PopClipRect();
            ++drawn_;
        }
        drawPlainBefore(std::numeric_limits<int>::max());
        // The caret of the field being typed in blinks twice a second at the end of its text.
        auto* field = selected ? selected->GetComponent<InputField>() : nullptr;
        Text* label = field ? field->textComponent.get() : nullptr;
        if (label && label->isActiveAndEnabled() && label->GetComponentInParent<Canvas>()->rootCanvas() == canvas &&
            std::fmod(time, 1.0) < 0.5) {
            Box box = ToDraw(CanvasLayout::ScreenRect(label->rectTransform()), screenHeight);
            const float size = static_cast<float>(label->fontSize) * scale;
            std::string shown = field->displayedText();
            auto lines = Wrap(font_, size, shown, box.x1 - box.x0);
            const Line& last = lines.back();
            const int a = static_cast<int>(label->alignment), row = a / 3, col = a % 3;
            float total = size * static_cast<float>(lines.size());
            float top = box.y0 + (row == 0 ? 0.f : row == 1 ? (box.y1 - box.y0 - total) * 0.5f : box.y1 - box.y0 - total);
            float left = box.x0 + (col == 0 ? 0.f : col == 1 ? (box.x1 - box.x0 - last.width) * 0.5f : box.x1 - box.x0 - last.width);
            float x = std::floor(left + last.width) + 1.f, y = top + total - size;
            dl->AddLine({x, y}, {x, y + size}, Pack(label->color), std::max(1.f, size / 16.f));
        }
    }
    // An open dropdown's list stands over every canvas.
    for (Dropdown* d : FindObjectsOfType<Dropdown>()) {
        if (!d->IsExpanded() || !d->isActiveAndEnabled()) continue;
        auto rows = CanvasLayout::OptionRows(d);
        Text* caption = d->captionText.get();
        const int fontSize = caption ? caption->fontSize : 14;
        const float scale = d->GetComponentInParent<Canvas>()->rootCanvas()->transform()->lossyScale().x;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            Box b = ToDraw(rows[i], screenHeight);
            bool chosen = static_cast<int>(i) == d->value();
            dl->AddRectFilled({b.x0, b.y0}, {b.x1, b.y1}, Pack(chosen ? Color{0.85f, 0.9f, 1.f, 1.f} : Color::white()));
            dl->AddRect({b.x0, b.y0}, {b.x1, b.y1}, Pack({0.6f, 0.6f, 0.6f, 1}));
            Box inner{b.x0 + 8, b.y0, b.x1 - 4, b.y1};
            DrawText(dl, font_, d->options[i].text, fontSize, TextAnchor::MiddleLeft, inner, {b.x0, b.y0, b.x1, b.y1},
                     scale, Color::black());
            ++drawn_;
        }
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace engine::gfx
