#pragma once
// The ads in a headless run: a line in the transcript whenever an ad comes on screen or goes,
// and the input-script command `close-ad [SECONDS]`, which waits for an ad and closes it the
// way a player would (a rewarded network ad is watched to its end, any other ad is closed as
// soon as its close button shows).
#include <iosfwd>

namespace game {

void RegisterAdScriptCommands(std::ostream& transcript);

// Whether a full-screen ad covers the game now.
bool AdOnScreen();
// One player's tap on whichever close button the ad on screen offers now; true when it closed.
// A rewarded network ad is watched to its end instead.
bool TapClose();

}  // namespace game
