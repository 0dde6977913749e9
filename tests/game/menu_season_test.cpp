#include <gtest/gtest.h>

#include "game/menu/SeasonPassManager.h"
#include "game/player/Global.h"
#include "tests/game/player_support.h"

namespace citybus::test {
namespace {

using game::TierState;
constexpr TierState L = TierState::Locked, U = TierState::Unlocked, C = TierState::Claimed;

// The season record on its own: no gateway, so a save reaches the cache only.
class SeasonBadgeTest : public PlayerStateTest {
protected:
    game::SeasonPassManager* Manager(int tiers, int gap, int badges = 0) {
        auto* m = engine::GameObject::Create("Season")->AddComponent<game::SeasonPassManager>();
        m->PassConfig.seasonPassID = "season1";
        m->PassConfig.badgeGap = gap;
        m->PassConfig.currentBadge = badges;
        m->PassConfig.freeTiers.assign(static_cast<size_t>(tiers), L);
        m->PassConfig.premiumTires.assign(static_cast<size_t>(tiers), L);
        m->RefreshTier.AddListener([this] { ++refreshes; });
        return m;
    }
    int refreshes = 0;
};

TEST_F(SeasonBadgeTest, BadgesUnlockATierPerGapUpToOneTiersWorthPastTheLast) {
    struct Case {
        const char* name;
        int gap, start, earned;
        bool holder;
        int badges, unlocked;
    };
    const Case cases[] = {
        {"below the first gap", 100, 0, 99, false, 99, 0},
        {"two and a half gaps", 100, 0, 250, false, 250, 2},
        {"every tier", 100, 0, 1050, false, 1050, 10},
        {"capped one tier past the last", 100, 0, 5000, false, 1100, 10},
        {"added to what was earned", 100, 180, 30, false, 210, 2},
        {"a holder's premium row too", 100, 0, 300, true, 300, 3},
        {"no gap, no tier", 0, 0, 500, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Global::hasSeasonPass = c.holder;
        auto* m = Manager(10, c.gap, c.start);
        m->BadgeEarned(c.earned);
        EXPECT_EQ(m->PassConfig.currentBadge, c.badges);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(m->PassConfig.freeTiers[static_cast<size_t>(i)], i < c.unlocked ? U : L) << "free tier " << i;
            EXPECT_EQ(m->PassConfig.premiumTires[static_cast<size_t>(i)], c.holder && i < c.unlocked ? U : L)
                << "premium tier " << i;
        }
        engine::Object::Destroy(m->gameObject());
        engine::MainLoop::Step();
    }
}

TEST_F(SeasonBadgeTest, UnlockingLeavesClaimedTiersAndRefusesAnIndexPastTheLast) {
    game::Global::hasSeasonPass = true;
    auto* m = Manager(4, 100);
    m->PassConfig.freeTiers = {C, U, L, L};
    m->PassConfig.premiumTires = {L, C, L, L};
    EXPECT_EQ(m->GetMostUnlockedTierIndex(), 1);
    m->UnlockTierAll(3);
    EXPECT_EQ(m->PassConfig.freeTiers, (std::vector<TierState>{C, U, U, L}));
    EXPECT_EQ(m->PassConfig.premiumTires, (std::vector<TierState>{U, C, U, L}));
    EXPECT_EQ(refreshes, 1);
    m->UnlockTierAll(5);
    EXPECT_EQ(m->PassConfig.freeTiers, (std::vector<TierState>{C, U, U, L}));
    EXPECT_EQ(refreshes, 1) << "an index past the last tier unlocks nothing and refreshes nothing";
    m->UnlockTierAll(4);
    EXPECT_EQ(m->GetMostUnlockedTierIndex(), 0) << "no locked free tier";
    m->PassConfig.freeTiers = {L, L, L, L};
    EXPECT_EQ(m->GetMostUnlockedTierIndex(), -1);
}

}  // namespace
}  // namespace citybus::test
