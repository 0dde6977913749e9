// The game, headless: boots the engine against the data folder and runs the main loop until the
// game quits or the frame budget is spent.
#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/Engine.h"
#include "game/headless/InputScript.h"
#include "scenes/InputCommands.h"
#include "scenes/StartupScene.h"

int main(int argc, char** argv) {
    long long frames = 600;
    std::string input;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help") {
            std::cout << "usage: citybus [--headless] [--input FILE] [--frames N] [--data-dir DIR]\n"
                         "  --headless     run without a window (the only way this build runs)\n"
                         "  --input FILE   play the input script FILE (docs/input-script.md), then stop\n"
                         "  --frames N     frames to run at 60 per second (default 600)\n"
                         "  --data-dir DIR the persistent data folder (default $CITYBUS_DATA_DIR)\n";
            return 0;
        }
        if (a == "--headless") {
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
    engine::SceneManager::LoadScene(0);
    if (!input.empty()) return script.Run() ? 0 : 1;
    for (long long f = 0; f < frames && !engine::Application::QuitRequested(); ++f) engine::MainLoop::Step();
    engine::Debug::Log("citybus stopped after " + std::to_string(engine::Time::frameCount) + " frames");
    return 0;
}
