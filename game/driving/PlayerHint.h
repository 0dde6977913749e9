#pragma once
// The hint line of a career trip at one bus stop: what to do next ("Start bus engine", "Goto
// pickup point", "Open door for passengers' to get in"), driven by the stop's trigger volume.
// It stands on the stop's volume, beside the stop.
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/driving/VehicleTrigger.h"

namespace game {

class BusStop;

class PlayerHint : public engine::MonoBehaviour {
public:
    engine::Ref<BusStop> busStop;
    engine::Ref<engine::Button> busStartbtn;
    engine::Ref<engine::Text> hintText;  // its parent object is the hint box
    bool hintShowingComplete = false;

    void Start() override;
    void OnDestroy() override { StopAllCoroutines(); }
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    // The empty text hides the hint box; any other text shows it.
    void UpdateHintText(const std::string& msg);
    // The hint box shown again with the text it last had.
    void ShowAgain();

private:
    void AfterStart();
    engine::Routine WatchMissionStart();
    bool Career() const;
    VehicleTrigger bus_;
    bool watching_ = false;
};

}  // namespace game
