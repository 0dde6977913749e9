#pragma once
// Puts the stored post-processing quality's profile on the scene's volume when the scene starts.
#include <memory>

#include "engine/Engine.h"
#include "engine/media/PostProcessVolume.h"

namespace game {

class PostProcessingLoader : public engine::MonoBehaviour {
public:
    std::shared_ptr<engine::PostProcessProfile> lowQualityProfile, midQualityProfile, highQualityProfile;
    bool isGlobal = true;
    engine::Ref<engine::PostProcessVolume> postProcessVolume;

    void Awake() override;
    void Start() override;
};

}  // namespace game
