#pragma once
// The message bar: one coloured line on a background that fits it, hidden after a delay, with
// the low-fuel and empty-fuel indicators. Silent while the bus stands in its start terminal.
#include <string>

#include "engine/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace game {

enum class InfoType { Normal = 0, Warning = 1, Error = 2 };

class InfoView : public engine::MonoBehaviour {
public:
    static inline engine::Ref<InfoView> instance;

    engine::Ref<engine::Text> infoText;
    engine::Color warningColor = engine::Color(1.f, 0.8f, 0.f, 1.f);
    engine::Color errorColor = engine::Color(1.f, 0.2f, 0.2f, 1.f);
    engine::Ref<engine::RectTransform> backgroundRT;
    engine::Ref<engine::GameObject> lowFuelUI, lowFuelBlink, emptyFuelUI, emptyFuelBlink;

    void Awake() override;
    void ShowInfo(const std::string& infoMsg, InfoType infoType, bool autoHide, float hideDelay);
    void ShowLowFuel();
    void ShowEmptyFuel();
    void DelayCall();

private:
    void SetBar(bool on, float width);
    void FuelIndicators(bool low, bool empty);
};

}  // namespace game
