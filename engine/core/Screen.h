#pragma once
// The screen size and sleep setting as a phone reports them; settings here so tests choose them.

namespace engine {

struct Resolution {
    int width = 0;
    int height = 0;
};

class Screen {
public:
    static inline int width = 1920;
    static inline int height = 1080;
    static inline bool fullScreen = true;
    static inline int sleepTimeout = -2;
    static Resolution currentResolution() { return {width, height}; }
    static void SetResolution(int w, int h, bool full) { width = w; height = h; fullScreen = full; }
};

}  // namespace engine
