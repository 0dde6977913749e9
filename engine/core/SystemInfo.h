#pragma once
// The device as the game sees it.
#include <string>

namespace engine {

class SystemInfo {
public:
    // Stable per data folder unless set: kept in the folder so restarts see the same device.
    static std::string deviceUniqueIdentifier();
    static void SetDeviceUniqueIdentifier(const std::string& id);
};

}  // namespace engine
