/*
 * Resets the engine's global state around each test and gives it a temporary data folder, which
 * TearDown deletes.
 */
#include "tests/support/EngineTest.h"

#include <cstdlib>
#include <random>

#include "engine/media/RenderSettings.h"
#include "engine/media/RenderTexture.h"

namespace citybus::test {

std::string MakeTempDir(const std::string& prefix) {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path() / "citybus-tests";
    std::filesystem::create_directories(base);
    // create_directory returns false if the name is taken, so another number is tried and no
    // folder is shared.
    for (;;) {
        auto p = base / (prefix + "-" + std::to_string(rd()));
        if (std::filesystem::create_directory(p)) return p.string();
    }
}

void EngineTest::SetUp() {
    screenWidth_ = engine::Screen::width;
    screenHeight_ = engine::Screen::height;
    engine::Debug::SetEcho(false);
    engine::MainLoop::Reset();
    dataDir = MakeTempDir("engine");
    // Must come before the two Reload calls, so that they read from the new, empty folder.
    engine::Application::SetPersistentDataPath(dataDir);
    engine::Application::ClearQuit();
    engine::Application::ClearOpenedUrls();
    engine::PlayerPrefs::Reload();
    engine::SecureStore::Reload();
    engine::RenderSettings::ResetToDefaults();
    engine::RenderTexture::active = nullptr;
    // Comes last, to drop anything the steps above logged.
    engine::Debug::Clear();
}

void EngineTest::TearDown() {
    engine::Screen::SetResolution(screenWidth_, screenHeight_, true);
    engine::MainLoop::Reset();
    // With an error code, a failed delete doesn't throw.
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

}  // namespace citybus::test
