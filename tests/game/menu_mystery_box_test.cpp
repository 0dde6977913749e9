#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "game/menu/MysteryBox.h"
#include "tests/game/player_support.h"

namespace citybus::test {
namespace {

using game::MysteryBox;
using Rarity = MysteryBox::Rarity;

class MysteryBoxDraw : public PlayerStateTest {
protected:
    MysteryBox* box = nullptr;

    void SetUp() override {
        PlayerStateTest::SetUp();
        box = engine::GameObject::Create("Box")->AddComponent<MysteryBox>();
        MysteryBox::Rewards kind;
        kind.cost = 100;
        auto add = [&](const char* name, Rarity r) {
            MysteryBox::RewardMystery reward;
            reward.name = name;
            reward.rarity = r;
            kind.rewards.push_back(reward);
        };
        add("common A", Rarity::Common);
        add("common B", Rarity::Common);
        add("rare", Rarity::Rare);
        add("ultra", Rarity::UltraRare);
        add("unknown rarity", static_cast<Rarity>(7));
        box->rewards = {kind, kind};
        box->Btn_BoxSelect(1);
    }
};

// Draws counted from a reset as 1, 2, ...: rares from the ninth, ultra-rares from the threshold
// plus two, and after an ultra-rare the count starts over with a new threshold.
TEST_F(MysteryBoxDraw, ManySeededOpensFollowThePityRule) {
    engine::Random::InitState(20270102);
    std::map<int, int> firstUltraAt;  // threshold -> times an ultra-rare came at its earliest draw
    std::map<std::string, int> seen;
    int runs = 0, draw = 0, threshold = -1, minThreshold = 100, maxThreshold = 0;
    for (int open = 0; open < 4000; ++open) {
        const int before = engine::PlayerPrefs::GetInt("luckFactor1", 0);
        auto reward = box->GetReward();
        if (before == 0) {
            ++runs;
            draw = 0;
            threshold = engine::PlayerPrefs::GetInt("lf1", -1);
            ASSERT_GE(threshold, 12);
            ASSERT_LE(threshold, 49);
            minThreshold = std::min(minThreshold, threshold);
            maxThreshold = std::max(maxThreshold, threshold);
        }
        ++draw;
        ++seen[reward.name];
        ASSERT_NE(reward.name, "unknown rarity");
        if (reward.rarity == Rarity::Rare) {
            ASSERT_GE(draw, 9) << "open " << open;
        }
        if (reward.rarity == Rarity::UltraRare) {
            ASSERT_GE(draw, threshold + 2) << "open " << open;
            EXPECT_EQ(engine::PlayerPrefs::GetInt("luckFactor1", -1), 0);
            if (draw == threshold + 2) ++firstUltraAt[threshold];
        } else {
            ASSERT_EQ(engine::PlayerPrefs::GetInt("luckFactor1", -1), before + 1);
        }
    }
    EXPECT_GT(runs, 80);
    EXPECT_LT(minThreshold, 16);
    EXPECT_GT(maxThreshold, 45);
    EXPECT_FALSE(firstUltraAt.empty()) << "an ultra-rare can come at the earliest draw";
    // Commons come most, then rares, then the ultra-rare that ends each run.
    EXPECT_GT(seen["common A"], seen["rare"]);
    EXPECT_GT(seen["rare"], seen["ultra"]);
    EXPECT_EQ(seen["ultra"], runs - 1 + (engine::PlayerPrefs::GetInt("luckFactor1", 0) == 0 ? 1 : 0));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("luckFactor0", -1), -1) << "each box kind counts for itself";
}

TEST_F(MysteryBoxDraw, CandidatesFollowTheCountAndTheThreshold) {
    struct Case {
        int luck, threshold;
        std::set<std::string> possible;
    };
    for (const Case& c : {Case{1, 30, {"common A", "common B"}}, Case{8, 30, {"common A", "common B", "rare"}},
                          Case{30, 30, {"common A", "common B", "rare"}},
                          Case{31, 30, {"common A", "common B", "rare", "ultra"}}}) {
        std::set<std::string> got;
        for (int i = 0; i < 80; ++i) {
            engine::PlayerPrefs::SetInt("luckFactor1", c.luck);
            engine::PlayerPrefs::SetInt("lf1", c.threshold);
            got.insert(box->GetReward().name);
        }
        EXPECT_EQ(got, c.possible) << "luck " << c.luck;
    }
}

}  // namespace
}  // namespace citybus::test
