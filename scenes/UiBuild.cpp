#include "scenes/UiBuild.h"

#include "engine/ui/CanvasScaler.h"
#include "engine/ui/FieldPlaceholder.h"

#include "engine/media/Sprite.h"
#include "engine/media/Texture2D.h"

namespace scenes::ui {

using namespace engine;

namespace {

constexpr float kWidth = 520;

GameObject* Node(const std::string& name, GameObject* parent, Vector2 size = {kWidth, 40}) {
    GameObject* go = GameObject::Create(name, parent ? parent->transform() : nullptr);
    go->AddComponent<RectTransform>()->set_sizeDelta(size);
    return go;
}

// A field's or button's text filling it, inset a little from the edges.
Text* InsetText(GameObject* parent, const std::string& name, TextAnchor alignment) {
    GameObject* go = GameObject::Create(name, parent->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->FillParent();
    rt->set_sizeDelta({-16, 0});
    auto* text = go->AddComponent<Text>();
    text->alignment = alignment;
    text->fontSize = 20;
    return text;
}

}  // namespace

GameObject* Canvas(const std::string& name, int order) {
    GameObject* go = Node(name, nullptr);
    go->AddComponent<engine::Canvas>()->sortingOrder = order;
    auto* scaler = go->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    scaler->matchWidthOrHeight = 1.f;
    return go;
}

GameObject* Panel(const std::string& name, GameObject* parent, bool active) {
    GameObject* go = Node(name, parent, {kWidth, 0});
    auto* column = go->AddComponent<VerticalLayoutGroup>();
    column->controlChildSize = true;
    if (parent && parent->GetComponent<engine::Canvas>()) {
        Region(go, {0.3f, 0}, {0.7f, 1});
        column->padding = 40;
        column->spacing = 12;
    } else {
        column->fitContent = true;
    }
    go->SetActive(active);
    return go;
}

GameObject* Row(const std::string& name, GameObject* parent, float height) {
    GameObject* go = Node(name, parent, {kWidth, height});
    auto* row = go->AddComponent<HorizontalLayoutGroup>();
    row->fitContent = true;
    row->controlChildSize = true;
    return go;
}

void Spread(GameObject* row, float width) {
    std::vector<RectTransform*> items;
    for (Transform* t : row->transform()->children())
        if (auto* rt = t->gameObject()->GetComponent<RectTransform>(); rt && t->gameObject()->activeSelf()) items.push_back(rt);
    if (items.empty()) return;
    const float spacing = row->GetComponent<HorizontalLayoutGroup>()->spacing;
    const float each = (width - spacing * static_cast<float>(items.size() - 1)) / static_cast<float>(items.size());
    for (RectTransform* rt : items) rt->set_sizeDelta({each, rt->sizeDelta().y});
}

void Region(GameObject* panel, Vector2 anchorMin, Vector2 anchorMax) {
    auto* rt = panel->GetComponent<RectTransform>();
    rt->set_anchorMin(anchorMin);
    rt->set_anchorMax(anchorMax);
    rt->set_sizeDelta({0, 0});
}

void FixedHeight(GameObject* panel, float height) {
    if (auto* column = panel->GetComponent<VerticalLayoutGroup>()) column->fitContent = false;
    auto* rt = panel->GetComponent<RectTransform>();
    rt->set_sizeDelta({rt->sizeDelta().x, height});
}

Text* Label(const std::string& name, GameObject* parent, const std::string& text) {
    auto* label = Node(name, parent, {kWidth, 34})->AddComponent<Text>();
    label->text = text;
    label->fontSize = 20;
    label->alignment = TextAnchor::MiddleCenter;
    label->color = Color::white();
    return label;
}

Text* Lines(Text* label, int lines) {
    auto* rt = label->GetComponent<RectTransform>();
    rt->set_sizeDelta({rt->sizeDelta().x, static_cast<float>(lines * label->fontSize + 14)});
    return label;
}

InputField* Field(const std::string& name, GameObject* parent, InputField::ContentType type, int limit) {
    GameObject* go = Node(name, parent, {kWidth, 44});
    go->AddComponent<Image>();
    auto* field = go->AddComponent<InputField>();
    field->contentType = type;
    field->textComponent = InsetText(go, "Text", TextAnchor::MiddleLeft);
    if (limit > 0) field->set_characterLimit(limit);
    return field;
}

Text* Placeholder(InputField* field, const std::string& hint) {
    Text* text = InsetText(field->gameObject(), "Placeholder", TextAnchor::MiddleLeft);
    text->text = hint;
    text->color = Color(0.5f, 0.52f, 0.56f, 1.f);
    text->raycastTarget = false;
    text->gameObject()->AddComponent<FieldPlaceholder>()->field = field;
    return text;
}

engine::Button* Button(const std::string& name, GameObject* parent, const std::string& caption,
                       std::function<void()> action) {
    GameObject* go = Node(name, parent, {kWidth, 48});
    go->AddComponent<Image>()->color = Color(0.93f, 0.76f, 0.25f, 1.f);
    auto* button = go->AddComponent<engine::Button>();
    InsetText(go, "Label", TextAnchor::MiddleCenter)->text = caption;
    if (action) button->onClick.AddPersistentListener(std::move(action));
    return button;
}

engine::Dropdown* Dropdown(const std::string& name, GameObject* parent, const std::vector<std::string>& options) {
    GameObject* go = Node(name, parent, {kWidth, 44});
    go->AddComponent<Image>();
    auto* dropdown = go->AddComponent<engine::Dropdown>();
    dropdown->captionText = InsetText(go, "Label", TextAnchor::MiddleLeft);
    dropdown->AddOptions(options);
    return dropdown;
}

Image* Picture(const std::string& name, GameObject* parent) {
    GameObject* go = Node(name, parent, {96, 96});
    go->AddComponent<LayoutElement>();
    return go->AddComponent<Image>();
}

GameObject* Widget(const std::string& name, Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>();
    return go;
}

RectTransform* Place(GameObject* go, Vector2 corner, Vector2 offset, Vector2 size) {
    auto* rt = go->GetComponent<RectTransform>();
    if (!rt) rt = go->AddComponent<RectTransform>();
    rt->set_anchorMin(corner);
    rt->set_anchorMax(corner);
    rt->set_pivot(corner);
    rt->set_sizeDelta(size);
    rt->set_anchoredPosition(offset);
    return rt;
}

Text* FreeLabel(const std::string& name, Transform* parent, const std::string& text, int size) {
    auto* t = Widget(name, parent)->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    return t;
}

Text* CentredLabel(const std::string& name, Transform* parent, const std::string& text, int size, Color color) {
    Text* t = FreeLabel(name, parent, text, size);
    t->alignment = TextAnchor::MiddleCenter;
    t->color = color;
    return t;
}

Text* Caption(Transform* parent, const std::string& text, int size, Color color) {
    Text* t = CentredLabel("Text", parent, text, size, color);
    t->raycastTarget = false;
    t->GetComponent<RectTransform>()->FillParent();
    return t;
}

std::shared_ptr<Sprite> FlatSprite(const std::string& name, Color color) {
    auto texture = std::make_shared<Texture2D>(1, 1);
    texture->SetPixel(0, 0, color);
    texture->Apply();
    auto sprite = Sprite::Create(texture, Rect(0, 0, 1, 1), Vector2(0.5f, 0.5f));
    if (sprite) sprite->name = name;
    return sprite;
}

}  // namespace scenes::ui
