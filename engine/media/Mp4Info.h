#pragma once
// Reads what playback needs from an MP4 file without decoding it: the file must open with an
// 'ftyp' box and hold a 'moov' box with its 'mvhd' header (timescale and duration).
#include <string>

namespace engine {

struct Mp4Info {
    bool ok = false;
    std::string error;   // why not, when !ok
    double duration = 0.0;  // seconds
    unsigned timescale = 0;

    static Mp4Info Read(const std::string& path);
};

}  // namespace engine
