#pragma once
// What a player sees of a screen, for the layout checks at a desktop's and at a phone's size:
// the drawn and touchable things, where they stand, and whether their text fits them.
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/Rect.h"

namespace citybus::test {

// Every drawn or touchable thing under `root` that is not inside another, by its path from
// `root`: the walk stops at the first thing that shows, so a button's label is part of its
// button. Full-screen layers (a loading panel, a touch area) are looked through. Inside a
// scroll view only the part its viewport shows counts. Wholly off the screen or scrolled away,
// a thing is put away and left out; partly off, it counts.
std::vector<std::pair<std::string, engine::Rect>> VisibleControls(engine::GameObject* root, int w, int h);

// Expects every visible control of the `roots` (one screen's canvases) on the w x h screen, none over another, and every
// shown text inside its own box at the window's font (`screen` names the screen in failures).
// A popup is a layer of its own: check it as a root of its own, with the screen under it closed
// or not, and leave it closed while its screen is checked.
void ExpectLaidOut(const std::vector<engine::GameObject*>& roots, int w, int h, const std::string& screen);

}  // namespace citybus::test
