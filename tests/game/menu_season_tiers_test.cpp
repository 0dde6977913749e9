// The season-pass cells and the claim on their own: no gateway, so a reward's write never leaves
// the device; what the claim itself decides is what is checked here.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/menu/MenuController.h"
#include "game/menu/SeasonCatalog.h"
#include "game/menu/SeasonPassInitializer.h"
#include "game/menu/SeasonPassManager.h"
#include "game/menu/Tier.h"
#include "game/menu/TierView.h"
#include "game/player/Global.h"
#include "game/player/catalog/CatalogLoader.h"
#include "tests/game/player_support.h"

namespace citybus::test {
namespace {

using engine::GameObject;
using game::TierState;
constexpr TierState L = TierState::Locked, U = TierState::Unlocked, C = TierState::Claimed;

TEST(TierCaption, IsTheMessagesSecondWordAndNothingWhenItHasOne) {
    struct Case {
        const char* message;
        const char* caption;
    } cases[] = {{"Claim 500", "500"}, {"Claim 500 coins", "500"}, {"Claim", ""}, {"", ""},
                 {"Claim  500", ""},   {"Claim 500 ", "500"},    {" 500", "500"}};
    for (const auto& c : cases) EXPECT_EQ(game::Tier::SecondWord(c.message), c.caption) << '"' << c.message << '"';
}

TEST(SeasonData, TheShippedTiersAndEventsRead) {
    auto tiers = game::SeasonCatalog::LoadTiers(game::CatalogLoader::DataDirectory());
    EXPECT_GE(tiers.premiumTiers.size(), tiers.freeTiers.size());
    EXPECT_FALSE(tiers.freeTiers.empty());
    auto events = game::SeasonCatalog::LoadEvents(game::CatalogLoader::DataDirectory());
    EXPECT_FALSE(events.events.empty());
    EXPECT_FALSE(events.randomRouteBusId.empty());
}

class SeasonTierTest : public PlayerStateTest {
protected:
    void SetUp() override {
        PlayerStateTest::SetUp();
        GameObject* hubGo = GameObject::Create("Hub");
        hub = hubGo->AddComponent<game::MenuController>();
        season = GameObject::Create("Season")->AddComponent<game::SeasonPassManager>();
        season->PassConfig.seasonPassID = "season1";
        season->PassConfig.freeTiers = {U, U, L};
        season->PassConfig.premiumTires = {U, L, L};
        game::SeasonPassUI ui;
        ui.tierPopup = GameObject::Create("TierPopup");
        ui.tierPopup->SetActive(false);
        ui.claimMessageText = GameObject::Create("Message")->AddComponent<engine::Text>();
        ui.popupTierIcon = GameObject::Create("Icon")->AddComponent<engine::Image>();
        ui.tierClaimBtn = GameObject::Create("Claim")->AddComponent<engine::Button>();
        ui.buySeasonPassPromotePopup = GameObject::Create("Offer");
        ui.buySeasonPassPromotePopup->SetActive(false);
        season->ui = ui;
        hub->seasonPassManager = season;
        season->RefreshTier.AddListener([this] { ++refreshes; });
    }
    game::TierView* Cell(int index, bool premium, const std::string& message) {
        GameObject* go = GameObject::Create("Cell");
        auto* view = go->AddComponent<game::TierView>();
        view->tier = go->AddComponent<game::Tier>();
        view->tier->claimMessage = message;
        view->infoText = GameObject::Create("Caption")->AddComponent<engine::Text>();
        view->lockIcon = GameObject::Create("Lock");
        view->claimedIcon = GameObject::Create("Claimed");
        view->btn = go->AddComponent<engine::Button>();
        view->Setup(index, premium);
        return view;
    }
    // Opens the popup for `index` with an action that counts its grants.
    void Open(int index, bool premium) {
        season->Btn_Tier(index, premium, nullptr, "Claim 500 coins", [this] { ++grants; });
    }

    game::MenuController* hub = nullptr;
    game::SeasonPassManager* season = nullptr;
    int refreshes = 0, grants = 0;
};

TEST_F(SeasonTierTest, ATierIsGrantedOnceHoweverOftenTheClaimIsPressed) {
    Open(0, false);
    ASSERT_TRUE(season->ui->tierPopup->activeSelf());
    EXPECT_EQ(season->ui->claimMessageText->text, "Claim 500 coins");
    EXPECT_TRUE(season->ui->tierClaimBtn->interactable);
    // Two presses in one frame, as a double tap lands before the popup goes.
    season->ui->tierClaimBtn->onClick.Invoke();
    season->ui->tierClaimBtn->onClick.Invoke();
    EXPECT_EQ(grants, 1);
    EXPECT_EQ(season->PassConfig.freeTiers[0], C);
    EXPECT_FALSE(season->ui->tierPopup->activeSelf());
    // Opened again later: the claimed tier's popup offers no claim, and a press grants nothing.
    Open(0, false);
    EXPECT_FALSE(season->ui->tierClaimBtn->interactable);
    season->ui->tierClaimBtn->onClick.Invoke();
    EXPECT_EQ(grants, 1);
}

TEST_F(SeasonTierTest, OnlyAnUnlockedTierOfAnOpenRowIsClaimed) {
    struct Case {
        const char* name;
        int index;
        bool premium, holder;
        int grants;
        bool offerShown;
    } cases[] = {
        {"an unlocked free tier", 1, false, false, 1, false},
        {"a locked free tier", 2, false, false, 0, false},
        {"an index past the row", 7, false, false, 0, false},
        {"a premium tier without the pass", 0, true, false, 0, true},
        {"a premium tier with the pass", 0, true, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Global::hasSeasonPass = c.holder;
        season->PassConfig.freeTiers = {U, U, L};
        season->PassConfig.premiumTires = {U, L, L};
        season->ui->buySeasonPassPromotePopup->SetActive(false);
        season->ui->tierPopup->SetActive(false);
        grants = 0;
        Open(c.index, c.premium);
        season->Btn_TierClaim(c.index, c.premium, [this] { ++grants; });
        EXPECT_EQ(grants, c.grants);
        EXPECT_EQ(season->ui->buySeasonPassPromotePopup->activeSelf(), c.offerShown);
        if (c.offerShown) {
            EXPECT_FALSE(season->ui->tierPopup->activeSelf()) << "the claim popup stays shut";
        }
    }
}

TEST_F(SeasonTierTest, ACellShowsItsRowsStateAndFollowsTheRefresh) {
    auto* free = Cell(1, false, "Claim 2 tickets");
    auto* premium = Cell(1, true, "Claim");  // one word: no caption, no crash
    EXPECT_EQ(free->infoText->text, "2");
    EXPECT_EQ(premium->infoText->text, "");
    EXPECT_TRUE(free->btn->interactable);
    EXPECT_FALSE(free->lockIcon->activeSelf());
    EXPECT_FALSE(premium->btn->interactable);
    EXPECT_TRUE(premium->lockIcon->activeSelf());
    season->Btn_TierClaim(1, false, nullptr);
    EXPECT_FALSE(free->btn->interactable);
    EXPECT_TRUE(free->claimedIcon->activeSelf());
    premium->UnlockTier();
    EXPECT_EQ(season->PassConfig.premiumTires[1], U);
    EXPECT_TRUE(premium->btn->interactable);
    free->Setup(2, true);
    EXPECT_EQ(free->index, 1) << "a cell is set up once";
    EXPECT_FALSE(free->isPremium);
}

TEST_F(SeasonTierTest, TheGreetingRunsOncePerUserNameAndTheHolderMarksFollowThePass) {
    game::UserData user;
    user.Username = "Rider1";
    game::Global::user = user;
    GameObject* go = GameObject::Create("Initializer");
    go->SetActive(false);
    auto* init = go->AddComponent<game::SeasonPassInitializer>();
    GameObject* mark = GameObject::Create("Mark");
    GameObject* popup = GameObject::Create("Popup");
    popup->SetActive(false);
    init->success = {mark};
    init->claimedPopup = popup;
    game::Global::hasSeasonPass = false;
    go->SetActive(true);
    EXPECT_FALSE(mark->activeSelf()) << "no pass: no holder marks";
    init->ShowPopup();  // a save without the pass marks the greeting too
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("seasonClaimed_Rider1", 0), 1);
    game::Global::hasSeasonPass = true;
    init->ShowPopup();
    EXPECT_FALSE(popup->activeSelf()) << "a greeting already marked is not shown";
    go->SetActive(false);
    mark->SetActive(false);
    go->SetActive(true);
    EXPECT_TRUE(mark->activeSelf());
    // Another player on this device is greeted.
    user.Username = "Rider2";
    game::Global::user = user;
    init->ShowPopup();
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("seasonClaimed_Rider2", 0), 1);
}

}  // namespace
}  // namespace citybus::test
