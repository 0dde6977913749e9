#include "game/driving/PostProcessingLoader.h"

#include "engine/core/NumberFormat.h"

namespace game {

using namespace engine;

void PostProcessingLoader::Awake() {
    postProcessVolume = GetComponent<PostProcessVolume>();
    if (!postProcessVolume) postProcessVolume = gameObject()->AddComponent<PostProcessVolume>();
    postProcessVolume->isGlobal = isGlobal;
}

void PostProcessingLoader::Start() {
    int quality = PlayerPrefs::GetInt("PostProcessingQuality", 1);
    std::shared_ptr<PostProcessProfile> chosen;
    switch (quality) {
        case 2: chosen = highQualityProfile; break;
        case 1: chosen = midQualityProfile; break;
        case 0: chosen = lowQualityProfile; break;
        default:
            Debug::LogWarning("Invalid quality index! Defaulting to Mid Quality.");
            chosen = midQualityProfile;
            break;
    }
    if (!postProcessVolume || !chosen) {
        Debug::LogError("PostProcessVolume or profile is missing!");
    } else {
        postProcessVolume->profile = chosen;
    }
    Debug::Log(NumberFormat::Composite("Post-processing quality loaded: {0}", quality));
}

}  // namespace game
