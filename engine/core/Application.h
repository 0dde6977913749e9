#pragma once
// The device and process as game code sees them. Every value a phone would report is a setting
// here so the headless game and the tests can choose it.
#include <string>
#include <vector>

// Kept here for callers that include only this header.
#include "engine/core/GUIUtility.h"
#include "engine/core/QualitySettings.h"
#include "engine/core/Screen.h"
#include "engine/core/SystemInfo.h"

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

}  // namespace engine
