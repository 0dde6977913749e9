#pragma once
#include <memory>
#include <string>

namespace engine {

// A video asset: only its length matters to playback timing here.
class VideoClip {
public:
    std::string name;
    std::string originalPath;
    double length = 0.0;  // seconds
    unsigned width = 0;
    unsigned height = 0;
};

}  // namespace engine
