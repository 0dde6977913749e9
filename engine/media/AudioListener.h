#pragma once
// The scene's ears. Audio plays on unscaled time, so the horn still sounds while the game is
// paused at time scale 0; `pause` is audio's own pause and holds every source until cleared.
namespace engine {

class AudioListener {
public:
    static inline bool pause = false;
};

}  // namespace engine
