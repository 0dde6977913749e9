// The game: boots the engine against the data folder and runs the main loop in a window when a
// display is there, headless otherwise or with --headless, until the game quits or the frame
// budget is spent.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/window/GameWindow.h"
#include "game/headless/InputScript.h"
#include "scenes/InputCommands.h"
#include "scenes/StartupScene.h"

int main(int argc, char** argv) {
    long long frames = -1;  // headless: 600; in a window: until it closes
    std::string input;
    std::string shot;
    bool headless = false;
    bool frameTimes = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help") {
            std::cout << "usage: citybus [--headless] [--input FILE] [--frames N] [--shot FILE] [--frame-times]\n"
                         "               [--data-dir DIR]\n"
                         "  --headless     run without a window (also when there is no display)\n"
                         "  --input FILE   play the input script FILE (docs/input-script.md), then stop\n"
                         "  --frames N     frames to run at 60 per second (headless default 600; a window\n"
                         "                 runs until it is closed)\n"
                         "  --shot FILE    in a window: write the frame presented after the run as PNG, then stop\n"
                         "  --frame-times  in a window: print step, draw and frame times every 60 frames\n"
                         "  --data-dir DIR the persistent data folder (default $CITYBUS_DATA_DIR)\n";
            return 0;
        }
        if (a == "--headless") {
            headless = true;
        } else if (a == "--shot" && i + 1 < argc) {
            shot = argv[++i];
        } else if (a == "--frame-times") {
            frameTimes = true;
        } else if (a == "--input" && i + 1 < argc) {
            input = argv[++i];
        } else if (a == "--frames" && i + 1 < argc) {
            frames = std::atoll(argv[++i]);
        } else if (a == "--data-dir" && i + 1 < argc) {
            engine::Application::SetPersistentDataPath(argv[++i]);
        } else {
            std::cerr << "citybus: unknown option " << a << " (see --help)\n";
            return 2;
        }
    }
    engine::Debug::Log("citybus " + engine::Application::version + " data folder " +
                       engine::Application::persistentDataPath());
    scenes::RegisterScenes();
    scenes::RegisterInputCommands();
    game::InputScript script(std::cout);
    if (!input.empty()) {
        try {
            script.LoadFile(input);
        } catch (const game::ScriptError& e) {
            std::cerr << "citybus: " << e.what() << "\n";
            return 2;
        }
    }
    std::unique_ptr<engine::GameWindow> window;
    if (!headless) {
        std::string why;
        window = engine::GameWindow::Open({.printFrameTimes = frameTimes}, &why);
        if (!window) std::cerr << "citybus: " << why << "; running headless\n";
    }
    game::InputScript::Register("shot", "shot FILE", "writes the next presented frame as PNG (needs a window)",
                                [&window](const game::ScriptCommand& cmd, game::InputScript&) -> game::InputScript::Step {
                                    if (cmd.args.size() != 1) throw game::ScriptError("shot needs one FILE");
                                    std::string path = cmd.args[0];
                                    return [&window, path, asked = false]() mutable {
                                        if (!window) return game::StepStatus::Failed("no window: screenshots need a display");
                                        if (!asked) {
                                            window->RequestScreenshot(path);
                                            asked = true;
                                            return game::StepStatus::Running();
                                        }
                                        return game::StepStatus::Done();
                                    };
                                });
    if (window) game::InputScript::frameDriver = [&window] { window->Frame(); };
    engine::SceneManager::LoadScene(0);
    if (!input.empty()) return script.Run() ? 0 : 1;
    if (window) {
        if (!shot.empty() && frames < 0) frames = 1;
        for (long long f = 0; (frames < 0 || f < frames) && !engine::Application::QuitRequested(); ++f)
            if (!window->Frame()) break;
        if (!shot.empty()) {
            engine::MainLoop::Step();
            window->Draw();
            if (!window->SaveScreenshot(shot)) return 1;
            std::cout << "citybus: wrote " << shot << "\n";
        }
        engine::Debug::Log("citybus stopped after " + std::to_string(engine::Time::frameCount) + " frames");
        return 0;
    }
    if (frames < 0) frames = 600;
    for (long long f = 0; f < frames && !engine::Application::QuitRequested(); ++f) engine::MainLoop::Step();
    engine::Debug::Log("citybus stopped after " + std::to_string(engine::Time::frameCount) + " frames");
    return 0;
}
