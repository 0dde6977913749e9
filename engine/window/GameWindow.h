#pragma once
// The game in a window: SDL for the window and input, OpenGL 3.3 for the world and the canvases.
// It runs the same main loop as the headless game, one engine frame per presented frame, never
// faster than real time. The mouse is the touch screen, the keyboard presses the on-screen
// controls bound to its keys (engine/ui/KeyBindings.h), typing goes to the selected input field.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class GameObject;

struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Citybus";
    bool printFrameTimes = false;  // a line every 60 frames: step, draw and whole-frame times
    bool pace = true;              // hold each frame to the engine's frame length
};

class GameWindow {
public:
    // None when no window can be made (no display, no OpenGL 3.3); `why` then says why.
    static std::unique_ptr<GameWindow> Open(const WindowOptions& options, std::string* why = nullptr);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // One presented frame: the window's events, one engine step, the draw, a requested
    // screenshot, the swap. False once the player closed the window.
    bool Frame();
    // The parts of a frame, for callers that step the engine themselves.
    void PumpEvents();
    void Draw();
    void Present();

    // The back buffer as drawn by the last Draw: RGBA, top row first.
    std::vector<std::uint8_t> ReadPixels(int& width, int& height) const;
    // Writes the last drawn frame as PNG; false (with the reason logged) when it cannot.
    bool SaveScreenshot(const std::string& path) const;
    // The next presented frame is also written to `path`.
    void RequestScreenshot(const std::string& path) { shotPath_ = path; }

    // The drawable size in pixels, as the last resize event reported it.
    int width() const { return width_; }
    int height() const { return height_; }
    bool closed() const { return closed_; }
    int worldDrawCalls() const;
    // The world's triangles drawn in the last frame.
    long long worldFacesDrawn() const;
    int widgetsDrawn() const;

private:
    struct Impl;
    explicit GameWindow(std::unique_ptr<Impl> impl);
    void OnResize(int w, int h);
    void Relayout(int w, int h);
    void PointerDown(float x, float y);
    void PointerMove(float x, float y);
    void PointerUp(float x, float y);

    std::unique_ptr<Impl> impl_;
    int width_ = 0;
    int height_ = 0;
    bool closed_ = false;
    std::optional<std::string> shotPath_;
};

}  // namespace engine
