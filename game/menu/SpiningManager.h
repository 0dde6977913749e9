#pragma once
// The menu's spin wheel: one free spin per server day, and spins spent on a wheel of prizes
// (coins, cash of the cross-game account, more spins).
//
// One spin per tap: while the wheel turns or its writes are in flight a tap does nothing. The
// spent spin and the prize are written when the wheel stops; a write that fails puts the held
// value back and says so in the claim popup, whose button then tries the prize again. The day is
// the server's: a lookup that fails, or a date that reads as none or lies outside any plausible
// range, grants nothing. The last grant is kept per account ("LastDateSpun" + uid), and a grant
// needs a later server day than the last one. The count is read from the database first, and
// only once the menu has loaded a player who has a record: before the version gate lets the
// build through, or for a new player on the way to the licence card, nothing is read or written.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/menu/SpinReward.h"
#include "packages/calendar/Calendar.h"

namespace game {

class SpiningManager : public engine::MonoBehaviour {
public:
    int totalSections = 8;
    int totalAngle = 0;
    std::vector<engine::Ref<SpinReward>> allRewards;
    int randVal = 0;
    float timeInterval = 0.f;
    bool isCoroutineRunning = false;
    int finalAngle = 0;
    engine::Ref<SpinReward> currentReward;
    engine::Ref<engine::Text> spinCount;
    engine::Ref<engine::Text> rewardAmount;
    engine::Ref<engine::Image> rewardIcon;
    engine::Ref<engine::GameObject> claimPopup;
    engine::Ref<engine::Transform> wheel;  // turned about its z axis; this object's own when unset

    static inline const std::vector<std::string> validformats = {
        "dd/MM/yyyy", "MM/dd/yyyy", "yyyy/MM/dd", "MM/dd/yyyy HH:mm:ss", "MM/dd/yyyy hh:mm tt", "yyyy-MM-dd HH:mm:ss, fff"};
    static constexpr std::int64_t kTicksPerDay = 864000000000LL;
    static constexpr const char* kLastDateKey = "LastDateSpun";

    void Start() override;

    void SpinTheWheel();
    void ClaimNow();
    void DetermineFreeSpin();
    // The menu has loaded the signed-in player's records: the day's free spin may be looked at.
    void PlayerLoaded();

    // The sector a stopped wheel shows at `angle` degrees (360 is 0 again).
    static int SectorAt(int angle, int totalAngle, int sections);
    // Step i's wait of a spin of r steps, in units of the frame time (0: the start's interval).
    static float WaitFactor(int i, int r);
    // The server's date text read by the accepted forms; none when it fits none or is absurd.
    static std::optional<calendar::LocalTime> ReadServerDate(const std::string& text);
    // Whether a server date of `ticks` is a later day than the last grant's.
    static bool GrantsFreeSpin(std::int64_t lastTicks, std::int64_t ticks);
    static std::string LastDateKey();

    // A spin or its writes are under way.
    bool Busy() const { return isCoroutineRunning || writing_; }
    bool HasPendingPrize() const { return pending_.has_value(); }

private:
    struct Prize {
        RewardType type;
        int amount;
    };

    engine::Routine Spin();
    void AskServerDay();
    void Stopped();
    void Pay();
    void PaySettled(bool ok, const std::string& failure);
    void ShowCount();
    void Say(const std::string& text);
    engine::Transform* Wheel();

    double angle_ = 0;  // the wheel's z angle in degrees, kept exact beside the transform
    bool writing_ = false;
    bool countKnown_ = false;  // the stored count has been read this start
    bool started_ = false;
    bool playerLoaded_ = false;
    bool freeSpinAsked_ = false;  // once per start of the wheel's screen
    std::optional<Prize> pending_;
};

}  // namespace game
