#include "engine/media/Mp4Info.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <limits>

namespace engine {

namespace {

std::uint64_t BigEndian(const unsigned char* p, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

struct Box {
    std::uint64_t start = 0;    // offset of the box header
    std::uint64_t payload = 0;  // offset of the content
    std::uint64_t end = 0;
    std::string type;
};

// Reads the box header at `at`; false when it is cut short or its size makes no sense.
bool ReadBox(std::ifstream& in, std::uint64_t at, std::uint64_t limit, Box& box) {
    if (at + 8 > limit) return false;
    unsigned char h[16];
    in.clear();
    in.seekg(static_cast<std::streamoff>(at));
    if (!in.read(reinterpret_cast<char*>(h), 8)) return false;
    std::uint64_t size = BigEndian(h, 4);
    box.start = at;
    box.type.assign(reinterpret_cast<const char*>(h + 4), 4);
    box.payload = at + 8;
    if (size == 1) {
        if (at + 16 > limit || !in.read(reinterpret_cast<char*>(h + 8), 8)) return false;
        size = BigEndian(h + 8, 8);
        box.payload = at + 16;
    } else if (size == 0) {
        size = limit - at;  // runs to the end of its container
    }
    if (size < box.payload - at || size > limit - at) return false;
    box.end = at + size;
    return true;
}

bool FindChild(std::ifstream& in, std::uint64_t from, std::uint64_t limit, const char* type, Box& out) {
    for (std::uint64_t at = from; at < limit;) {
        Box b;
        if (!ReadBox(in, at, limit, b)) return false;
        if (b.type == type) {
            out = b;
            return true;
        }
        if (b.end <= at) return false;
        at = b.end;
    }
    return false;
}

}  // namespace

Mp4Info Mp4Info::Read(const std::string& path) {
    Mp4Info info;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        info.error = "Cannot read file " + path;
        return info;
    }
    const auto fileSize = static_cast<std::uint64_t>(in.tellg());
    if (fileSize == 0) {
        info.error = "File is empty: " + path;
        return info;
    }
    Box first;
    if (!ReadBox(in, 0, fileSize, first) || first.type != "ftyp") {
        info.error = "Not an MP4 file: " + path;
        return info;
    }
    Box moov, mvhd;
    if (!FindChild(in, 0, fileSize, "moov", moov) || !FindChild(in, moov.payload, moov.end, "mvhd", mvhd)) {
        info.error = "No movie header in " + path;
        return info;
    }
    std::array<unsigned char, 32> h{};
    in.clear();
    in.seekg(static_cast<std::streamoff>(mvhd.payload));
    if (mvhd.end - mvhd.payload < 4 || !in.read(reinterpret_cast<char*>(h.data()), 4)) {
        info.error = "Truncated movie header in " + path;
        return info;
    }
    const int version = h[0];
    const std::uint64_t need = version == 1 ? 28 : 16;  // times, timescale, duration
    if (version > 1 || mvhd.end - mvhd.payload < 4 + need || !in.read(reinterpret_cast<char*>(h.data()), static_cast<std::streamsize>(need))) {
        info.error = "Unsupported or truncated movie header in " + path;
        return info;
    }
    std::uint64_t duration;
    if (version == 1) {
        info.timescale = static_cast<unsigned>(BigEndian(h.data() + 16, 4));
        duration = BigEndian(h.data() + 20, 8);
    } else {
        info.timescale = static_cast<unsigned>(BigEndian(h.data() + 8, 4));
        duration = BigEndian(h.data() + 12, 4);
    }
    const bool unknown = version == 1 ? duration == std::numeric_limits<std::uint64_t>::max() : duration == 0xFFFFFFFFu;
    if (info.timescale == 0 || unknown) {
        info.error = "Movie header of " + path + " gives no duration";
        return info;
    }
    info.duration = static_cast<double>(duration) / info.timescale;
    info.ok = true;
    return info;
}

}  // namespace engine
