#include "engine/core/SystemInfo.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include "engine/core/Application.h"

namespace engine {

namespace {
std::mutex g_deviceMutex;
std::string g_deviceId;
std::string g_deviceIdPath;
}  // namespace

std::string SystemInfo::deviceUniqueIdentifier() {
    std::string folder = Application::persistentDataPath();
    std::lock_guard lock(g_deviceMutex);
    std::string file = (std::filesystem::path(folder) / "device-id").string();
    if (!g_deviceId.empty() && g_deviceIdPath == file) return g_deviceId;
    std::ifstream in(file);
    std::string id;
    if (in && std::getline(in, id) && !id.empty()) {
        g_deviceId = id;
        g_deviceIdPath = file;
        return id;
    }
    std::random_device rd;
    std::ostringstream os;
    for (int i = 0; i < 4; ++i) os << std::hex << rd();
    id = os.str();
    std::ofstream(file) << id << "\n";
    g_deviceId = id;
    g_deviceIdPath = file;
    return id;
}

void SystemInfo::SetDeviceUniqueIdentifier(const std::string& id) {
    std::string folder = Application::persistentDataPath();
    std::lock_guard lock(g_deviceMutex);
    std::string file = (std::filesystem::path(folder) / "device-id").string();
    std::ofstream(file) << id << "\n";
    g_deviceId = id;
    g_deviceIdPath = file;
}

}  // namespace engine
