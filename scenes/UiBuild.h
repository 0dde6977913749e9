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
// `active` false builds it switched off (its components wake when it is first shown). Its
// content stands in a column; a panel straight on a canvas is a screen of its own and takes the
// canvas's middle band, one inside another is as tall as its content.
engine::GameObject* Panel(const std::string& name, engine::GameObject* parent, bool active = true);
// A panel whose content stands side by side, `height` tall and as wide as its content.
engine::GameObject* Row(const std::string& name, engine::GameObject* parent, float height);
// Moves a screen panel to another band of its canvas (fractions of the canvas's size).
void Region(engine::GameObject* panel, engine::Vector2 anchorMin, engine::Vector2 anchorMax);
// A panel inside another that is `height` tall whatever its content (a bar, a slider).
void FixedHeight(engine::GameObject* panel, float height);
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
