// The game, headless: boots the engine against the data folder and runs the main loop until the
// game quits or the frame budget is spent.
#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/Engine.h"
#include "scenes/StartupScene.h"

int main(int argc, char** argv) {
    long long frames = 600;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help") {
            std::cout << "usage: citybus [--frames N] [--data-dir DIR]\n"
                         "  --frames N     frames to run at 60 per second (default 600)\n"
                         "  --data-dir DIR the persistent data folder (default $CITYBUS_DATA_DIR)\n";
            return 0;
        }
        if (a == "--frames" && i + 1 < argc) {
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
    engine::SceneManager::LoadScene(0);
    for (long long f = 0; f < frames && !engine::Application::QuitRequested(); ++f) engine::MainLoop::Step();
    engine::Debug::Log("citybus stopped after " + std::to_string(engine::Time::frameCount) + " frames");
    return 0;
}
