#pragma once
// What a scene editor would do when laying out a screen: panels, labels, fields and buttons
// with their scene-bound actions. Every object gets a RectTransform so panels can slide.
#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/UI.h"

namespace scenes::ui {

engine::GameObject* Canvas(const std::string& name, int order = 0);
// `active` false builds it switched off (its components wake when it is first shown).
engine::GameObject* Panel(const std::string& name, engine::GameObject* parent, bool active = true);
engine::Text* Label(const std::string& name, engine::GameObject* parent, const std::string& text = {});
engine::InputField* Field(const std::string& name, engine::GameObject* parent,
                          engine::InputField::ContentType type = engine::InputField::ContentType::Standard,
                          int limit = 0);
// A button with a "Label" child showing `caption`; `action` is bound in the scene.
engine::Button* Button(const std::string& name, engine::GameObject* parent, const std::string& caption,
                       std::function<void()> action = {});
engine::Dropdown* Dropdown(const std::string& name, engine::GameObject* parent, const std::vector<std::string>& options);
engine::Image* Picture(const std::string& name, engine::GameObject* parent);

}  // namespace scenes::ui
