#include "tests/window/ScreenLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "engine/ui/CanvasLayout.h"
#include "engine/ui/UI.h"
#include "engine/ui/UITree.h"

namespace citybus::test {

using namespace engine;

namespace {

std::string Describe(const Rect& r) {
    std::ostringstream s;
    s << r.xMin() << "," << r.yMin() << " " << r.width << "x" << r.height;
    return s.str();
}

bool InScrollView(const Transform* t) {
    for (; t; t = t->parent())
        if (t->gameObject()->GetComponent<ScrollRect>()) return true;
    return false;
}

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
}

// How many lines the window breaks `text` into in a box `width` wide, as its renderer does at
// spaces and newlines; 0 when a single word is wider than the box.
int LinesIn(const Text& text, float width) {
    auto measure = [&](const std::string& s) { return Text::measureLine(s, text.fontSize); };
    const float space = measure(" ");
    int lines = 0;
    std::istringstream paragraphs(text.text);
    for (std::string paragraph; std::getline(paragraphs, paragraph);) {
        ++lines;
        float at = 0;
        std::istringstream words(paragraph);
        for (std::string word; words >> word;) {
            const float w = measure(word);
            if (w > width + 0.5f) return 0;
            if (at > 0 && at + space + w > width + 0.5f) {
                ++lines;
                at = w;
            } else {
                at += (at > 0 ? space : 0.f) + w;
            }
        }
    }
    return std::max(lines, 1);
}

bool IsFieldText(const Text* t) {
    const Transform* parent = t->transform()->parent();
    auto* field = parent ? parent->gameObject()->GetComponent<InputField>() : nullptr;
    return field && field->textComponent.get() == t;  // typed text scrolls in its field
}

// The nearest drawn box a text stands on, up to `root`; none when it is written on the screen.
const Graphic* PlateUnder(const Text& t, const GameObject* root) {
    for (const Transform* p = t.transform()->parent(); p && p->gameObject() != root; p = p->parent()) {
        auto* g = p->gameObject()->GetComponent<Graphic>();
        if (g && g->enabled() && g->color.a > 0.02f && !dynamic_cast<const Text*>(g)) return g;
    }
    return nullptr;
}

}  // namespace

std::vector<std::pair<std::string, Rect>> VisibleControls(GameObject* root, int w, int h) {
    std::vector<std::pair<std::string, Rect>> out;
    auto walk = [&](auto& self, GameObject* go, const std::string& path) -> void {
        for (Transform* child : go->transform()->children()) {
            GameObject* c = child->gameObject();
            if (!c->activeInHierarchy()) continue;
            auto* rt = c->GetComponent<RectTransform>();
            if (!rt) continue;
            const std::string name = path.empty() ? c->name : path + "/" + c->name;
            Rect r = CanvasLayout::ScreenRect(rt);
            const bool fullScreen = r.width >= static_cast<float>(w) - 1 && r.height >= static_cast<float>(h) - 1;
            bool shows = c->GetComponent<Selectable>() || c->GetComponent<EventTrigger>();
            auto* g = c->GetComponent<Graphic>();
            if (g && g->enabled() && g->color.a > 0.02f) {
                auto* t = dynamic_cast<Text*>(g);
                shows = shows || !t || !t->text.empty();
            }
            if (g && InScrollView(child)) r = Intersect(r, CanvasLayout::ClipRect(g));
            // Wholly off the screen is put away (a panel slid out, a toast under the bottom
            // edge): nobody sees or reaches it.
            if (r.xMax() <= 0 || r.yMax() <= 0 || r.xMin() >= static_cast<float>(w) || r.yMin() >= static_cast<float>(h))
                continue;
            if (shows && !fullScreen && r.width > 0 && r.height > 0)
                out.emplace_back(name, r);
            else if (!(g && InScrollView(child) && (r.width <= 0 || r.height <= 0)))
                self(self, c, name);
        }
    };
    walk(walk, root, "");
    return out;
}

void ExpectLaidOut(const std::vector<GameObject*>& roots, int w, int h, const std::string& screen) {
    const std::string on = " on " + screen + " at " + std::to_string(w) + "x" + std::to_string(h);
    std::vector<std::pair<std::string, Rect>> controls;
    std::vector<bool> labels;  // a text alone, not a control's caption
    for (GameObject* root : roots) {
        ASSERT_TRUE(root) << screen;
        for (auto& [name, r] : VisibleControls(root, w, h)) {
            controls.emplace_back(root->name + "/" + name, r);
            GameObject* go = FindChild(root, name);
            labels.push_back(go && go->GetComponent<Text>() && !go->GetComponent<Selectable>());
        }
    }
    EXPECT_FALSE(controls.empty()) << "something shows" << on;
    for (const auto& [name, r] : controls)
        EXPECT_TRUE(r.xMin() >= -0.5f && r.yMin() >= -0.5f && r.xMax() <= static_cast<float>(w) + 0.5f &&
                    r.yMax() <= static_cast<float>(h) + 0.5f)
            << name << " (" << Describe(r) << ") leaves the screen" << on;
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const Rect& a = controls[i].second;
            const Rect& b = controls[j].second;
            // Edges that meet within half a pixel are neighbours, not one over the other; one
            // wholly inside the other stands on it (a caption on its picture).
            constexpr float kTouch = 0.5f;
            auto inside = [&](const Rect& in, const Rect& out) {
                return in.xMin() >= out.xMin() - kTouch && in.xMax() <= out.xMax() + kTouch &&
                       in.yMin() >= out.yMin() - kTouch && in.yMax() <= out.yMax() + kTouch;
            };
            // Two lines of text in one place are written over each other, whichever box is larger.
            if ((inside(a, b) || inside(b, a)) && !(labels[i] && labels[j])) continue;
            EXPECT_FALSE(a.xMin() + kTouch < b.xMax() && b.xMin() + kTouch < a.xMax() && a.yMin() + kTouch < b.yMax() &&
                         b.yMin() + kTouch < a.yMax())
                << controls[i].first << " (" << Describe(a) << ") lies over " << controls[j].first << " (" << Describe(b)
                << ")" << on;
        }
    if (!Text::measureLine) return;  // headless there is no font to measure with
    for (GameObject* root : roots) {
        for (Text* t : root->GetComponentsInChildren<Text>()) {
            if (!t->gameObject()->activeInHierarchy() || !t->enabled() || t->text.empty() || t->color.a <= 0.02f ||
                IsFieldText(t))
                continue;
            const Rect box = t->rectTransform()->rect();
            if (InScrollView(t->transform()) && CanvasLayout::ClipRect(t).width <= 0) continue;
            const Rect shown = CanvasLayout::ScreenRect(t->rectTransform());
            if (shown.xMax() <= 0 || shown.yMax() <= 0 || shown.xMin() >= static_cast<float>(w) ||
                shown.yMin() >= static_cast<float>(h))
                continue;
            const int lines = LinesIn(*t, box.width);
            const std::string what = "\"" + t->text + "\" of " + t->transform()->parent()->gameObject()->name + "/" +
                                     t->gameObject()->name;
            EXPECT_TRUE(lines > 0 && static_cast<float>(lines * t->fontSize) <= box.height + 1.f)
                << what << " (" << t->fontSize << " points, "
                << (lines ? std::to_string(lines) + " lines" : std::string("a word too wide")) << ") does not fit its "
                << box.width << "x" << box.height << " box" << on;
            // Where the letters stand, by the text's alignment in its box, lies on the plate it is
            // written on.
            const Graphic* plate = PlateUnder(*t, root);
            if (!plate || lines == 0) continue;
            const float scale = shown.width / box.width;
            const float used = std::min(t->preferredWidth(), box.width) * scale;
            const float tall = std::min(static_cast<float>(lines * t->fontSize), box.height) * scale;
            const int a = static_cast<int>(t->alignment), row = a / 3, col = a % 3;
            const float x = shown.xMin() + (col == 0 ? 0.f : col == 1 ? (shown.width - used) / 2 : shown.width - used);
            const float y = shown.yMax() - tall - (row == 0 ? 0.f : row == 1 ? (shown.height - tall) / 2 : shown.height - tall);
            const Rect letters(x, y, used, tall);
            const Rect under = CanvasLayout::ScreenRect(plate->rectTransform());
            // A caption beside its control (a switch's name over it) is not written on it.
            if (shown.xMin() >= under.xMax() || shown.xMax() <= under.xMin() || shown.yMin() >= under.yMax() ||
                shown.yMax() <= under.yMin())
                continue;
            EXPECT_TRUE(letters.xMin() >= under.xMin() - 1 && letters.xMax() <= under.xMax() + 1 &&
                        letters.yMin() >= under.yMin() - 1 && letters.yMax() <= under.yMax() + 1)
                << what << " (" << Describe(letters) << ") runs off " << plate->gameObject()->name << " ("
                << Describe(under) << ")" << on;
        }
    }
}

}  // namespace citybus::test
