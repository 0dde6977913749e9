/*
 * Keeps the process-wide state behind the Application calls: the data path, the quit flag and the
 * requested URLs, all guarded by one mutex. Quit, pause and focus are passed on to the live
 * behaviours through World. OpenURL opens nothing; it records the address for OpenedUrls to
 * return.
 */
#include "engine/core/Application.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace engine {

namespace {
std::mutex g_appMutex;
std::string g_dataPath;
bool g_quit = false;
std::vector<std::string> g_urls;
}  // namespace

std::string Application::persistentDataPath() {
    std::string path;
    {
        std::lock_guard lock(g_appMutex);
        if (g_dataPath.empty()) {
            const char* env = std::getenv("CITYBUS_DATA_DIR");
            // A variable that is set but empty counts as unset. The result is cached, so later
            // changes to the environment go unnoticed.
            g_dataPath = env && *env ? env : (std::filesystem::current_path() / "citybus-data").string();
        }
        path = g_dataPath;
    }
    // Runs on each call; a failure lands in ec and is dropped, so the path may name a missing
    // directory.
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return path;
}

void Application::SetPersistentDataPath(const std::string& path) {
    std::lock_guard lock(g_appMutex);
    // An empty path makes the next persistentDataPath call resolve the default again.
    g_dataPath = path;
}

void Application::Quit() {
    // Broadcast before locking: the mutex is not recursive, so a handler calling OpenURL or
    // QuitRequested would deadlock.
    World::Get().BroadcastApplication([](MonoBehaviour* b) { b->OnApplicationQuit(); });
    std::lock_guard lock(g_appMutex);
    g_quit = true;
}

bool Application::QuitRequested() {
    std::lock_guard lock(g_appMutex);
    return g_quit;
}

void Application::ClearQuit() {
    std::lock_guard lock(g_appMutex);
    g_quit = false;
}

void Application::SetPaused(bool paused) {
    World::Get().BroadcastApplication([paused](MonoBehaviour* b) { b->OnApplicationPause(paused); });
}

void Application::SetFocus(bool focus) {
    World::Get().BroadcastApplication([focus](MonoBehaviour* b) { b->OnApplicationFocus(focus); });
}

void Application::OpenURL(const std::string& url) {
    std::lock_guard lock(g_appMutex);
    g_urls.push_back(url);
}

std::vector<std::string> Application::OpenedUrls() {
    std::lock_guard lock(g_appMutex);
    return g_urls;
}

void Application::ClearOpenedUrls() {
    std::lock_guard lock(g_appMutex);
    g_urls.clear();
}

}  // namespace engine
