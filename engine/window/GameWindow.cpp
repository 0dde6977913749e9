#include "engine/window/GameWindow.h"

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <stb_image_write.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainLoop.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/media/ScreenCapture.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/KeyBindings.h"
#include "engine/ui/Text.h"
#include "engine/window/CanvasRenderer.h"
#include "engine/window/TextureCache.h"
#include "engine/window/WorldRenderer.h"

namespace engine {

namespace {

// A press that moves further than this becomes a drag, as a finger on a phone does.
constexpr float kDragThreshold = 10.f;

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

struct GameWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<gfx::TextureCache> textures;
    std::unique_ptr<gfx::WorldRenderer> world;
    std::unique_ptr<gfx::CanvasRenderer> canvases;
    WindowOptions options;
    Ref<GameObject> pressed;
    Ref<GameObject> hovered;
    Vector2 pressAt;
    Vector2 lastDrag;
    bool dragging = false;
    bool mouseDown = false;
    Clock::time_point nextFrame = Clock::now();
    double stepMs = 0, drawMs = 0, frameMs = 0;
    int timedFrames = 0;
    int laidOutWidth = 0, laidOutHeight = 0;  // the screen size the canvases were laid out for
    Clock::time_point lastFrame = Clock::now();

    ~Impl() {
        canvases.reset();
        world.reset();
        textures.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

std::unique_ptr<GameWindow> GameWindow::Open(const WindowOptions& options, std::string* why) {
    auto fail = [&](const std::string& reason) -> std::unique_ptr<GameWindow> {
        if (why) *why = reason;
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("no display: ") + SDL_GetError());
    // Without a display SDL falls back to drivers that draw where nobody sees it.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail("no display (video driver \"" + driver + "\")");
    }
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    options.width, options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!impl->window) return fail(std::string("no window: ") + SDL_GetError());
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) return fail(std::string("no OpenGL 3.3 context: ") + SDL_GetError());
    SDL_GL_SetSwapInterval(0);  // pacing is the main loop's, not the display's
    try {
        impl->textures = std::make_unique<gfx::TextureCache>();
        impl->world = std::make_unique<gfx::WorldRenderer>(*impl->textures);
        impl->canvases = std::make_unique<gfx::CanvasRenderer>(*impl->textures, CITYBUS_UI_FONT);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    std::unique_ptr<GameWindow> w(new GameWindow(std::move(impl)));
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(w->impl_->window, &dw, &dh);
    w->OnResize(dw, dh);
    gfx::CanvasRenderer* canvases = w->impl_->canvases.get();
    Text::measureLine = [canvases](const std::string& line, int size) {
        return canvases->MeasureLine(line, static_cast<float>(size));
    };
    // A capture in the middle of a frame draws that frame and reads what the screen shows.
    GameWindow* self = w.get();
    ScreenCapture::grabber = [self] {
        self->Draw();
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgba = self->ReadPixels(width, height);
        auto tex = std::make_shared<Texture2D>(width, height, TextureFormat::RGBA32, false);
        std::vector<Color32> px(rgba.size() / 4);
        // Rows come top first; a texture's first row is its bottom.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
                px[static_cast<std::size_t>(y) * width + x] = Color32{p[0], p[1], p[2], p[3]};
            }
        tex->SetPixels32(px);
        tex->Apply();
        return tex;
    };
    return w;
}

GameWindow::GameWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GameWindow::~GameWindow() {
    Text::measureLine = nullptr;
    ScreenCapture::grabber = nullptr;
}

int GameWindow::worldDrawCalls() const { return impl_->world->drawnLastFrame(); }
long long GameWindow::worldFacesDrawn() const { return impl_->world->facesLastFrame(); }
int GameWindow::widgetsDrawn() const { return impl_->canvases->drawnLastFrame(); }

void GameWindow::OnResize(int w, int h) {
    width_ = w;
    height_ = h;
    Screen::fullScreen = false;
    Relayout(w, h);
}

void GameWindow::Relayout(int w, int h) {
    CanvasLayout::ResizeScreen(w, h);
    impl_->laidOutWidth = w;
    impl_->laidOutHeight = h;
}

namespace {

template <class T>
T* InSelfOrAbove(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<T>(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

Dropdown* OpenDropdown() {
    for (Dropdown* d : FindObjectsOfType<Dropdown>())
        if (d->IsExpanded()) return d;
    return nullptr;
}

// A slider takes the value under the pointer along its width.
void SlideUnder(GameObject* pressed, Vector2 p) {
    Slider* s = InSelfOrAbove<Slider>(pressed);
    if (!s) return;
    Rect r = CanvasLayout::ScreenRect(s->GetComponent<RectTransform>());
    if (r.width <= 0) return;
    float t = Mathf::Clamp01((p.x - r.x) / r.width);
    s->SlideTo(s->minValue() + (s->maxValue() - s->minValue()) * t);
}

}  // namespace

void GameWindow::PointerDown(float x, float y) {
    Vector2 p{x, static_cast<float>(height_) - y};
    if (Dropdown* open = OpenDropdown()) {
        // An open list takes the whole next tap: a row chooses, anywhere else closes it.
        auto rows = CanvasLayout::OptionRows(open);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].Contains(p)) {
                open->Choose(static_cast<int>(i));
                return;
            }
        open->Hide();
        return;
    }
    impl_->mouseDown = true;
    impl_->dragging = false;
    impl_->pressAt = p;
    impl_->lastDrag = p;
    GameObject* target = CanvasLayout::Raycast(p);
    impl_->pressed = target;
    if (EventSystem* es = EventSystem::current()) {
        if (target)
            es->PointerDown(target, p);
        else
            es->SetSelectedGameObject(nullptr);
    }
    SlideUnder(impl_->pressed.get(), p);
}

void GameWindow::PointerMove(float x, float y) {
    Vector2 p{x, static_cast<float>(height_) - y};
    impl_->hovered = CanvasLayout::Raycast(p);
    GameObject* pressed = impl_->pressed.get();
    EventSystem* es = EventSystem::current();
    if (!impl_->mouseDown || !pressed || !es) return;
    if (!impl_->dragging && (p - impl_->pressAt).magnitude() >= kDragThreshold) {
        impl_->dragging = true;
        es->BeginDrag(pressed, p);
    }
    if (impl_->dragging) {
        Vector2 before = impl_->lastDrag;
        impl_->lastDrag = p;
        es->Drag(pressed, p);
        if (ScrollRect* scroll = InSelfOrAbove<ScrollRect>(pressed)) scroll->Drag(p - before);
        SlideUnder(pressed, p);
    }
}

void GameWindow::PointerUp(float x, float y) {
    Vector2 p{x, static_cast<float>(height_) - y};
    impl_->mouseDown = false;
    GameObject* pressed = impl_->pressed.get();
    impl_->pressed = nullptr;
    EventSystem* es = EventSystem::current();
    if (!pressed || !es) return;
    Ref<GameObject> keep(pressed);
    es->PointerUp(pressed, p);
    if (impl_->dragging) {
        if (keep.get()) es->EndDrag(pressed, p);
        impl_->dragging = false;
        return;
    }
    // A click needs the release over what was pressed (or something inside it), as a tap does.
    if (keep.get() && CanvasLayout::IsWithin(CanvasLayout::Raycast(p), pressed)) {
        es->Click(pressed, p);
        if (Dropdown* d = keep.get() ? InSelfOrAbove<Dropdown>(pressed) : nullptr) d->Show();
    }
}

void GameWindow::PumpEvents() {
    SDL_Event e;
    auto field = [] {
        EventSystem* es = EventSystem::current();
        GameObject* sel = es ? es->currentSelectedGameObject() : nullptr;
        return sel ? sel->GetComponent<InputField>() : nullptr;
    };
    if (Screen::width != impl_->laidOutWidth || Screen::height != impl_->laidOutHeight) {
        // Game code chose a resolution: the layout re-flows from the size it was laid out for
        // (unless the last frame's end did so already), and the window follows (its own size
        // arrives with the resize event).
        int w = Screen::width, h = Screen::height;
        CanvasLayout::FollowScreen();
        impl_->laidOutWidth = w;
        impl_->laidOutHeight = h;
        if (w > 0 && h > 0) SDL_SetWindowSize(impl_->window, w, h);
    }
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                closed_ = true;
                Application::Quit();
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        int dw = 0, dh = 0;
                        SDL_GL_GetDrawableSize(impl_->window, &dw, &dh);
                        OnResize(dw, dh);
                        break;
                    }
                    case SDL_WINDOWEVENT_FOCUS_LOST: Application::SetFocus(false); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: Application::SetFocus(true); break;
                    case SDL_WINDOWEVENT_MINIMIZED: Application::SetPaused(true); break;
                    case SDL_WINDOWEVENT_RESTORED: Application::SetPaused(false); break;
                    default: break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) PointerDown(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                break;
            case SDL_MOUSEMOTION:
                PointerMove(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) PointerUp(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                break;
            case SDL_TEXTINPUT:
                if (InputField* f = field()) f->Type(e.text.text);
                break;
            case SDL_KEYDOWN: {
                if (InputField* f = field()) {
                    if (e.key.keysym.sym == SDLK_BACKSPACE && !f->text().empty()) {
                        std::string t = f->text();
                        std::size_t cut = t.size() - 1;
                        while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;  // whole code point
                        f->set_text(t.substr(0, cut));
                    } else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
                        f->EndEdit();
                        if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(nullptr);
                    }
                    break;  // keys typed into a field press no controls
                }
                if (!e.key.repeat) KeyBindings::Press(SDL_GetKeyName(e.key.keysym.sym));
                break;
            }
            case SDL_KEYUP:
                KeyBindings::Release(SDL_GetKeyName(e.key.keysym.sym));
                break;
            default:
                break;
        }
    }
    if (field()) {
        if (!SDL_IsTextInputActive()) SDL_StartTextInput();
    } else if (SDL_IsTextInputActive()) {
        SDL_StopTextInput();
    }
}

void GameWindow::Draw() {
    impl_->world->Render(width_, height_);
    gfx::PointerState pointer{impl_->hovered.get(), impl_->pressed.get()};
    impl_->canvases->Draw(width_, height_, pointer, Time::unscaledTime);
}

void GameWindow::Present() {
    if (shotPath_) {
        SaveScreenshot(*shotPath_);
        shotPath_.reset();
    }
    SDL_GL_SwapWindow(impl_->window);
    impl_->textures->Collect();
}

bool GameWindow::Frame() {
    auto start = Clock::now();
    PumpEvents();
    if (closed_) return false;
    MainLoop::Step();
    auto stepped = Clock::now();
    Draw();
    auto drawn = Clock::now();
    Present();
    if (impl_->options.pace) {
        // Never faster than real time; a late frame is not made up for by skipping.
        impl_->nextFrame += std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(Time::unscaledDeltaTime > 0 ? Time::unscaledDeltaTime : 1.0 / 60));
        auto now = Clock::now();
        if (impl_->nextFrame > now)
            std::this_thread::sleep_until(impl_->nextFrame);
        else
            impl_->nextFrame = now;
    }
    auto end = Clock::now();
    impl_->stepMs += Millis(stepped - start);
    impl_->drawMs += Millis(drawn - stepped);
    impl_->frameMs += Millis(end - impl_->lastFrame);
    impl_->lastFrame = end;
    if (impl_->options.printFrameTimes && ++impl_->timedFrames == 60) {
        std::printf("frame %lld: step %.2f ms, draw %.2f ms, frame %.2f ms (%d meshes, %d widgets)\n",
                    static_cast<long long>(Time::frameCount), impl_->stepMs / 60, impl_->drawMs / 60,
                    impl_->frameMs / 60, worldDrawCalls(), widgetsDrawn());
        std::fflush(stdout);
        impl_->stepMs = impl_->drawMs = impl_->frameMs = 0;
        impl_->timedFrames = 0;
    }
    return !closed_;
}

std::vector<std::uint8_t> GameWindow::ReadPixels(int& width, int& height) const {
    width = width_;
    height = height_;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width_) * height_ * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    std::vector<std::uint8_t> top(rows.size());
    const std::size_t stride = static_cast<std::size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y)
        std::copy_n(rows.data() + stride * (height_ - 1 - y), stride, top.data() + stride * y);
    for (std::size_t i = 3; i < top.size(); i += 4) top[i] = 255;  // a screenshot is opaque
    return top;
}

bool GameWindow::SaveScreenshot(const std::string& path) const {
    int w = 0, h = 0;
    auto px = ReadPixels(w, h);
    if (!stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4)) {
        Debug::LogError("screenshot: cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace engine
