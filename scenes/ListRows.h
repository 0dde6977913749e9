#pragma once
// Rows the menu's lists and the room chats fill in at run time, built one way wherever they show.
#include "engine/Engine.h"

namespace scenes {

// A terminal or route button `height` tall: its caption, a lock icon, and the looks of a chosen
// and a plain button (a TerminalView).
engine::Prefab TerminalButton(float height);
// One chat line `width` wide: the sender's name in the own or the others' colour, then the
// message (a ChatView).
engine::Prefab ChatLine(float width = 520);

}  // namespace scenes
