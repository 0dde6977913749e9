#pragma once
// What a scene editor would do when laying out a screen: panels, labels, fields and buttons
// with their scene-bound actions. Every object gets a RectTransform so panels can slide.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/UI.h"

namespace scenes::ui {

// Laid out for 1280 x 720; other screens scale it by their height, so a phone's wide screen
// shows the same layout, larger, with more room at the sides.
engine::GameObject* Canvas(const std::string& name, int order = 0);
// `active` false builds it switched off (its components wake when it is first shown). Its
// content stands in a column; a panel straight on a canvas is a screen of its own and takes the
// canvas's middle band, one inside another is as tall as its content.
engine::GameObject* Panel(const std::string& name, engine::GameObject* parent, bool active = true);
// A panel whose content stands side by side, `height` tall and as wide as its content.
engine::GameObject* Row(const std::string& name, engine::GameObject* parent, float height);
// Shares `width` out evenly among a row's children, so the row is that wide whatever their
// number (a "-", a count and a "+" across a panel).
void Spread(engine::GameObject* row, float width);
// Moves a screen panel to another band of its canvas (fractions of the canvas's size).
void Region(engine::GameObject* panel, engine::Vector2 anchorMin, engine::Vector2 anchorMax);
// A panel inside another that is `height` tall whatever its content (a bar, a slider).
void FixedHeight(engine::GameObject* panel, float height);
engine::Text* Label(const std::string& name, engine::GameObject* parent, const std::string& text = {});
// Makes a label tall enough for `lines` lines of its text (a message that wraps).
engine::Text* Lines(engine::Text* label, int lines);
engine::InputField* Field(const std::string& name, engine::GameObject* parent,
                          engine::InputField::ContentType type = engine::InputField::ContentType::Standard,
                          int limit = 0);
// The grey hint an empty `field` shows, gone once something is typed.
engine::Text* Placeholder(engine::InputField* field, const std::string& hint);
// A button with a "Label" child showing `caption`; `action` is bound in the scene.
engine::Button* Button(const std::string& name, engine::GameObject* parent, const std::string& caption,
                       std::function<void()> action = {});
engine::Dropdown* Dropdown(const std::string& name, engine::GameObject* parent, const std::vector<std::string>& options);
engine::Image* Picture(const std::string& name, engine::GameObject* parent);

// Screens that set their own anchors (the driving screen, its popups, the events' screens) are
// built from bare widgets placed by hand.
engine::GameObject* Widget(const std::string& name, engine::Transform* parent);
// Where a widget stands from one corner of its parent (on a whole-screen canvas, of 1280 x 720).
engine::RectTransform* Place(engine::GameObject* go, engine::Vector2 corner, engine::Vector2 offset,
                             engine::Vector2 size);
// A text on a widget of its own, `size` points; alignment and colour as a new text has them.
engine::Text* FreeLabel(const std::string& name, engine::Transform* parent, const std::string& text = {},
                        int size = 20);
// The same, centred and in `color`.
engine::Text* CentredLabel(const std::string& name, engine::Transform* parent, const std::string& text, int size,
                           engine::Color color);
// A centred "Text" over its whole parent that lets a finger through to the control under it.
engine::Text* Caption(engine::Transform* parent, const std::string& text, int size, engine::Color color);
// A one-pixel picture: headless, a sprite matters by its name; in a window, by its colour.
std::shared_ptr<engine::Sprite> FlatSprite(const std::string& name, engine::Color color = engine::Color::white());

}  // namespace scenes::ui
