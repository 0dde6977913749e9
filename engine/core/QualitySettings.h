#pragma once
// The graphics quality level the settings page picks.

namespace engine {

class QualitySettings {
public:
    static inline int level = 2;
    static int GetQualityLevel() { return level; }
    static void SetQualityLevel(int l) { level = l; }
};

}  // namespace engine
