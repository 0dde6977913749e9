#include "game/ads/AdScriptCommands.h"

#include <ostream>

#include "engine/ui/Button.h"
#include "engine/ui/Finger.h"
#include "game/ads/house/Root.h"
#include "game/headless/InputScript.h"
#include "packages/ads/AdNetwork.h"

namespace game {

namespace {

houseads::View* HousePanel() {
    if (!houseads::Root::self || !houseads::Root::self->view) return nullptr;
    houseads::View* view = houseads::Root::self->view.get();
    return view->isShowing() ? view : nullptr;
}

}  // namespace

bool AdOnScreen() { return ads::AdNetwork::Showing() || HousePanel(); }

bool TapClose() {
    if (auto ad = ads::AdNetwork::Showing()) {
        if (ad->format() == ads::AdFormat::Rewarded) return false;  // watched for its reward
        engine::GameObject* close = ad->closeButton();
        return close && engine::Finger::Tap(close);
    }
    houseads::View* view = HousePanel();
    return view && view->closeButtonShown() && engine::Finger::Tap(view->closeBtn->gameObject());
}

void RegisterAdScriptCommands(std::ostream& transcript) {
    std::ostream* out = &transcript;
    ads::AdNetwork::SetShowListener([out](const ads::ShowRecord& ad, bool shown) {
        *out << "ad " << (shown ? "shown" : "closed") << ": "
             << (ad.format == ads::AdFormat::Rewarded ? "rewarded" : "interstitial") << " (unit " << ad.unitId << ")\n";
    });
    houseads::View::panelListener = [out](bool up, bool rewarded) {
        *out << "house ad " << (up ? "shown" : "closed") << ": " << (rewarded ? "rewarded" : "interstitial")
             << " video\n";
    };

    InputScript::Register(
        "close-ad", "close-ad [SECONDS]",
        "waits for an ad on screen (default 15 s) and closes it as a player would",
        [](const ScriptCommand& cmd, InputScript&) -> InputScript::Step {
            if (cmd.args.size() > 1) throw ScriptError("close-ad takes at most one argument");
            const double limit = InputScript::ParseSeconds(cmd, 0, InputScript::kDefaultLimitSeconds);
            auto seen = std::make_shared<bool>(false);
            auto start = std::make_shared<double>(-1);
            return [seen, start, limit]() -> StepStatus {
                if (*start < 0) *start = InputScript::RealNow();
                if (!*seen) {
                    *seen = AdOnScreen();
                    if (!*seen && InputScript::RealNow() - *start > limit) return StepStatus::Failed("no ad came up");
                    return StepStatus::Running();
                }
                if (!AdOnScreen()) return StepStatus::Done();
                TapClose();
                // An ad that lasts longer than a minute beyond the limit is stuck.
                if (InputScript::RealNow() - *start > limit + 60) return StepStatus::Failed("the ad did not close");
                return StepStatus::Running();
            };
        });
}

}  // namespace game
