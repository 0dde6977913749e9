#include "scenes/UiBuild.h"

namespace scenes::ui {

using namespace engine;

namespace {

GameObject* Node(const std::string& name, GameObject* parent) {
    GameObject* go = GameObject::Create(name, parent ? parent->transform() : nullptr);
    go->AddComponent<RectTransform>();
    return go;
}

}  // namespace

GameObject* Canvas(const std::string& name, int order) {
    GameObject* go = Node(name, nullptr);
    go->AddComponent<engine::Canvas>()->sortingOrder = order;
    return go;
}

GameObject* Panel(const std::string& name, GameObject* parent, bool active) {
    GameObject* go = Node(name, parent);
    go->SetActive(active);
    return go;
}

Text* Label(const std::string& name, GameObject* parent, const std::string& text) {
    auto* label = Node(name, parent)->AddComponent<Text>();
    label->text = text;
    return label;
}

InputField* Field(const std::string& name, GameObject* parent, InputField::ContentType type, int limit) {
    GameObject* go = Node(name, parent);
    auto* field = go->AddComponent<InputField>();
    field->contentType = type;
    if (limit > 0) field->set_characterLimit(limit);
    return field;
}

engine::Button* Button(const std::string& name, GameObject* parent, const std::string& caption,
                       std::function<void()> action) {
    GameObject* go = Node(name, parent);
    go->AddComponent<Image>();
    auto* button = go->AddComponent<engine::Button>();
    Label("Label", go, caption);
    if (action) button->onClick.AddPersistentListener(std::move(action));
    return button;
}

engine::Dropdown* Dropdown(const std::string& name, GameObject* parent, const std::vector<std::string>& options) {
    GameObject* go = Node(name, parent);
    auto* dropdown = go->AddComponent<engine::Dropdown>();
    dropdown->AddOptions(options);
    return dropdown;
}

Image* Picture(const std::string& name, GameObject* parent) { return Node(name, parent)->AddComponent<Image>(); }

}  // namespace scenes::ui
