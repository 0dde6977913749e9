#pragma once
// The device and process as game code sees them. Every value a phone would report is a setting
// here so the headless game and the tests can choose it.
#include <string>
#include <vector>

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, LinuxPlayer, WindowsEditor };
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Application {
public:
    static std::string persistentDataPath();  // created on first use
    static void SetPersistentDataPath(const std::string& path);
    static inline std::string version = "1.0.0";
    static inline std::string identifier;  // the game sets its own at start
    static inline RuntimePlatform platform = RuntimePlatform::Android;
    static inline NetworkReachability internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    static inline bool isPlaying = true;

    // Asks every live component's OnApplicationQuit, then marks the run as over.
    static void Quit();
    static bool QuitRequested();
    static void ClearQuit();
    // The phone sent the app to the background (true) or brought it back (false).
    static void SetPaused(bool paused);
    static void SetFocus(bool focus);

    static void OpenURL(const std::string& url);
    static std::vector<std::string> OpenedUrls();
    static void ClearOpenedUrls();
};

class SystemInfo {
public:
    // Stable per data folder unless set: kept in the folder so restarts see the same device.
    static std::string deviceUniqueIdentifier();
    static void SetDeviceUniqueIdentifier(const std::string& id);
};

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

class QualitySettings {
public:
    static inline int level = 2;
    static int GetQualityLevel() { return level; }
    static void SetQualityLevel(int l) { level = l; }
};

class GUIUtility {
public:
    static inline std::string systemCopyBuffer;
};

}  // namespace engine
