#pragma once
// The one writer of the global time scale. Each reason that freezes the game (the pause panel, a
// sub-scene streaming in) holds it at 0 until it lets go, so one reason ending never undoes
// another: a stream that finishes during a pause leaves the game paused.
#include <map>
#include <string>

namespace game {

class TimeScaleOwner {
public:
    TimeScaleOwner() = delete;

    static inline const std::string kPause = "pause";
    static inline const std::string kStreaming = "streaming";

    // Holds nest per reason: two streams in flight need two releases.
    static void Hold(const std::string& reason);
    // A reason that holds nothing is ignored.
    static void Release(const std::string& reason);
    // Leaving the scene: every hold goes and the game runs again.
    static void ReleaseAll();
    static bool IsHeld(const std::string& reason);
    static bool IsFrozen();

private:
    static void Apply();
    static inline std::map<std::string, int> holds_;
};

}  // namespace game
