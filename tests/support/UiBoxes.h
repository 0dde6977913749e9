#pragma once
// Screens built by hand for the layout and pointer tests: canvases in a drawing order and boxes
// pinned to a corner of their parent.
#include <string>

#include "engine/Engine.h"
#include "engine/ui/UI.h"

namespace citybus::test {

// A root object with a canvas drawn at `order` among the others.
engine::GameObject* MakeCanvas(const std::string& name, int order);

// A box of `size` under `parent` whose anchors and pivot sit at `corner` (0 to 1 across and up),
// `offset` in from it.
engine::RectTransform* CornerBox(const std::string& name, engine::GameObject* parent, engine::Vector2 corner,
                                 engine::Vector2 offset, engine::Vector2 size);

}  // namespace citybus::test
