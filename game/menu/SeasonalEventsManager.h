#pragma once
// The seasonal-events singleton as the ads see it: one watched ad is counted here for the
// current event. The event screens and their progress come later; until then a counted ad is
// only logged.
#include "engine/Engine.h"

namespace game {

class SeasonalEventsManager : public engine::MonoBehaviour {
public:
    static inline engine::Ref<SeasonalEventsManager> instance;

    void Awake() override;
    virtual void IncreaseWatchAdsCount();
};

}  // namespace game
