#include "engine/ui/UITree.h"

#include <sstream>

#include "engine/core/World.h"
#include "engine/media/Sprite.h"
#include "engine/media/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

GameObject* FindChild(GameObject* root, const std::string& path) {
    GameObject* at = root;
    size_t start = 0;
    while (at && start < path.size()) {
        size_t slash = path.find('/', start);
        std::string step = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        Transform* next = at->transform()->Find(step);
        at = next ? next->gameObject() : nullptr;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return at;
}

std::string PathOf(const GameObject* go) {
    std::string path;
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        path = path.empty() ? t->gameObject()->name : t->gameObject()->name + "/" + path;
    return path;
}

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string Usable(const Selectable& s) { return s.IsInteractable() ? "" : ", not interactable"; }

// The widgets an object shows, each in brackets; empty when it shows none.
std::string Widgets(const GameObject& go) {
    std::ostringstream out;
    for (Component* c : go.GetAllComponents()) {
        auto* b = dynamic_cast<Behaviour*>(c);
        if (!b || !b->enabled()) continue;
        std::ostringstream w;
        if (auto* canvas = dynamic_cast<Canvas*>(c)) {
            w << "Canvas order=" << canvas->sortingOrder;
        } else if (auto* group = dynamic_cast<CanvasGroup*>(c)) {
            w << "CanvasGroup alpha=" << group->alpha;
            if (!group->interactable) w << ", not interactable";
            if (!group->blocksRaycasts) w << ", no raycasts";
        } else if (auto* text = dynamic_cast<Text*>(c)) {
            w << "Text " << Quoted(text->text);
        } else if (auto* image = dynamic_cast<Image*>(c)) {
            w << "Image";
            if (image->sprite) w << " sprite=" << image->sprite->name;
            if (image->fillAmount() < 1.f) w << " fill=" << image->fillAmount();
        } else if (auto* raw = dynamic_cast<RawImage*>(c)) {
            w << "RawImage";
            if (raw->texture) w << " texture=" << raw->texture->name;
        } else if (auto* button = dynamic_cast<Button*>(c)) {
            w << "Button" << Usable(*button);
        } else if (auto* toggle = dynamic_cast<Toggle*>(c)) {
            w << "Toggle " << (toggle->isOn() ? "on" : "off") << Usable(*toggle);
        } else if (auto* slider = dynamic_cast<Slider*>(c)) {
            w << "Slider " << slider->value() << " [" << slider->minValue() << ".." << slider->maxValue() << "]"
              << Usable(*slider);
        } else if (auto* dropdown = dynamic_cast<Dropdown*>(c)) {
            w << "Dropdown " << dropdown->value() << " " << Quoted(dropdown->shownText()) << Usable(*dropdown);
        } else if (auto* input = dynamic_cast<InputField*>(c)) {
            w << "InputField " << Quoted(input->displayedText()) << Usable(*input);
        } else if (auto* scroll = dynamic_cast<ScrollRect*>(c)) {
            w << "ScrollRect h=" << scroll->horizontalNormalizedPosition()
              << " v=" << scroll->verticalNormalizedPosition();
        } else {
            continue;
        }
        out << " [" << w.str() << "]";
    }
    return out.str();
}

bool HidesTree(const GameObject& go) {
    for (Canvas* c : go.GetComponents<Canvas>())
        if (!c->enabled()) return true;
    return false;
}

// Writes the lines of `go`'s tree; answers whether it wrote any.
bool Dump(const GameObject& go, int depth, std::ostringstream& out) {
    if (!go.activeSelf() || go.destroyQueued() || HidesTree(go)) return false;
    std::ostringstream below;
    bool any = false;
    for (Transform* ch : go.transform()->children()) any |= Dump(*ch->gameObject(), depth + 1, below);
    std::string widgets = Widgets(go);
    if (widgets.empty() && !any) return false;
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << go.name << widgets << "\n" << below.str();
    return true;
}

}  // namespace

std::string UIDump(GameObject* root) {
    std::ostringstream out;
    if (root && root->activeInHierarchy()) Dump(*root, 0, out);
    return out.str();
}

std::string UIDump() {
    std::ostringstream out;
    for (GameObject* go : World::Get().AllGameObjects(false))
        if (!go->transform()->parent()) Dump(*go, 0, out);
    return out.str();
}

}  // namespace engine
