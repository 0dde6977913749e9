#pragma once
// One offer on the road (a toll, a refuelling, a service, a wash) is paid once. A coin payment
// writes the new balance and gives the service only once the database has taken it; a write that
// fails puts the coins back as the database still holds them, tells the player, and leaves the
// offer open for another try or the ad. Taps while the write is out, while an ad covers the
// screen or after the offer is paid change nothing.
#include <functional>
#include <string>

#include "engine/Engine.h"

namespace game {

class RoadPayment {
public:
    using Action = std::function<void()>;

    static inline const std::string kWriteFailedMessage =
        "The payment did not go through. Try again or watch an ad.";

    // A new offer (the popup opened again).
    void Open();
    // Paid and given: later taps of this offer do nothing.
    bool paid() const { return state_ == State::Done; }
    bool writing() const { return state_ == State::Writing; }
    // No write out, not paid, no full-screen ad up.
    bool CanPay() const;

    // Coins: `price` above the balance calls `insufficient`; otherwise the balance less `price`
    // is written and `paid` runs once it is stored, then "road_expense" with `expense` (none when
    // empty). `owner` gone by the answer: nothing more happens.
    void PayCoins(const engine::Object* owner, float price, Action paid, const std::string& expense,
                  Action insufficient, std::function<void(float newBalance)> paidLog = {});
    // A rewarded ad (the fuel ad when `fuelAd`): its grant runs `paid` once, then "road_expense"
    // with `expense` (none when empty).
    void PayAd(const engine::Object* owner, bool fuelAd, Action paid, const std::string& expense);

    // The analytics event of a road expense; a failing send is swallowed.
    static void SendRoadExpense(const std::string& value);
    // The player's id in the game database.
    static std::string PlayerId();
    // A coin amount for the developer log: whole coins without decimals.
    static std::string Amount(float coins);
    // The failed write's line on the message bar and over the popups; false hides it.
    static void ShowWriteFailed(bool shown);

private:
    enum class State { Idle, Writing, Done };
    State state_ = State::Idle;
    // Answers of an earlier offer's write are not this offer's.
    int generation_ = 0;
};

}  // namespace game
