#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/media/Texture2D.h"
#include "game/menu/MenuController.h"
#include "game/menu/MoneyPopup.h"
#include "game/menu/MenuUIController.h"
#include "game/player/Global.h"
#include "game/menu/TerminalController.h"
#include "game/shared/CurrencyController.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace citybus::test {
namespace {

class MenuHubTest : public EngineTest {};

Text* Label(const char* name) { return GameObject::Create(name)->AddComponent<Text>(); }

std::shared_ptr<Sprite> Picture() {
    auto texture = std::make_shared<Texture2D>(1, 1);
    return Sprite::Create(texture, Rect(0, 0, 1, 1), Vector2(0.5f, 0.5f));
}

TEST_F(MenuHubTest, ThePurchaseSuccessPanelNamesTheAmountAndItsCurrency) {
    auto* hub = GameObject::Create("Hub")->AddComponent<game::MenuController>();
    hub->coin = Picture();
    hub->cash = Picture();
    hub->iapSuccess = GameObject::Create("Success");
    hub->iapSuccess->SetActive(false);
    hub->textMsg = Label("Message");
    hub->itemIcon = GameObject::Create("Icon")->AddComponent<Image>();
    struct Case {
        std::string id;
        float amount;
        std::string line;
        bool coinIcon;
    };
    const Case cases[] = {
        {"coin", 25000, game::CurrencyController::CacualateToShort(25000) + " coins has been added to your account successfully!", true},
        {"coin", 750, "750 coins has been added to your account successfully!", true},
        {"cash", 12.5f, "12.5 cash has been added to your account successfully!", false},
        {"zarvo", 300, "300 cash has been added to your account successfully!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + " " + std::to_string(c.amount));
        hub->iapSuccess->SetActive(false);
        hub->ShowSuccessIAP(c.id, c.amount);
        EXPECT_EQ(hub->textMsg->text, c.line);
        EXPECT_EQ(hub->itemIcon->sprite, c.coinIcon ? hub->coin : hub->cash);
        EXPECT_TRUE(hub->iapSuccess->activeSelf());
    }
    EXPECT_EQ(game::CurrencyController::CacualateToShort(25000), "25K");
}

TEST_F(MenuHubTest, TheMoneyPopupShowsGoldAndCashInTheirOwnLooks) {
    auto* popup = GameObject::Create("Popup")->AddComponent<game::MoneyPopup>();
    popup->goldSprite = Picture();
    popup->cashSprite = Picture();
    popup->goldColor = Color(1, 0.8f, 0, 1);
    popup->cashColor = Color(0, 0.7f, 0.2f, 1);
    popup->massage = {"Well done", "You earned"};
    popup->moneyIcon = GameObject::Create("Icon")->AddComponent<Image>();
    for (size_t i = 0; i < popup->textComponents.size(); ++i) popup->textComponents[i] = Label("T");
    struct Case {
        bool gold;
        const char* amount;
        const char* word;
    };
    for (const Case& c : {Case{true, "250", "GOLD"}, Case{false, "3", "CASH"}}) {
        SCOPED_TRACE(c.word);
        if (c.gold) popup->GotGold(c.amount);
        else popup->GotCash(c.amount);
        const Color& colour = c.gold ? popup->goldColor : popup->cashColor;
        EXPECT_EQ(popup->moneyIcon->sprite, c.gold ? popup->goldSprite : popup->cashSprite);
        EXPECT_EQ(popup->textComponents[0]->text, "Well done");
        EXPECT_EQ(popup->textComponents[1]->text, "You earned");
        EXPECT_EQ(popup->textComponents[2]->text, c.amount);
        EXPECT_EQ(popup->textComponents[3]->text, c.word);
        EXPECT_EQ(popup->textComponents[2]->color, colour);
        EXPECT_EQ(popup->textComponents[3]->color, colour);
    }
}

// A terminal's downloaded flag is kept under its id; an id that names one of the game's own
// preferences must not overwrite it.
TEST_F(MenuHubTest, ATerminalIdThatNamesAGamePreferenceIsRefusedAsItsFlagsKey) {
    PlayerPrefs::SetString("bs", "bus3");
    PlayerPrefs::SetInt("pp", 7);
    PlayerPrefs::SetString(Application::version, "android");
    PlayerPrefs::SetFloat("_bsDirtbus3", 0.5f);
    auto terminals = std::make_shared<game::TerminalObject>();
    for (const std::string& id : {std::string("bry"), std::string("bs"), std::string("pp"), Application::version,
                                  std::string("_bsDirtbus3"), std::string("")}) {
        game::Terminal t;
        t.terminalId = id;
        terminals->terminals.push_back(t);
    }
    auto* tc = GameObject::Create("Terminals")->AddComponent<game::TerminalController>();
    tc->terminalData = terminals;
    for (int i = 0; i < static_cast<int>(terminals->terminals.size()); ++i) {
        const std::string& id = terminals->terminals[static_cast<size_t>(i)].terminalId;
        SCOPED_TRACE("terminal id \"" + id + "\"");
        tc->currentSelectedTerminalIndex = i;
        Debug::Clear();
        tc->DownloadTerminalBtn();
        if (id == "bry") {
            EXPECT_TRUE(tc->IsDownloadedTerminal());
            EXPECT_EQ(PlayerPrefs::GetInt("bry"), 1);
            continue;
        }
        EXPECT_FALSE(tc->IsDownloadedTerminal());
        EXPECT_TRUE(Debug::Contains("Refused preference key"));
    }
    EXPECT_EQ(PlayerPrefs::GetString("bs"), "bus3");
    EXPECT_EQ(PlayerPrefs::GetInt("pp"), 7);
    EXPECT_EQ(PlayerPrefs::GetString(Application::version), "android");
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("_bsDirtbus3"), 0.5f);
    EXPECT_FALSE(PlayerPrefs::HasKey(""));
}

}  // namespace
}  // namespace citybus::test

namespace citybus::test {
namespace {

TEST_F(MenuHubTest, ThePlayerStripWritesNamesLevelsCoinsAndDistancesItsOwnWay) {
    auto* strip = GameObject::Create("Strip")->AddComponent<game::MenuUIController>();
    strip->userNameText = Label("Name");
    strip->levelText = Label("Level");
    strip->coinText = Label("Coins");
    strip->cashText = Label("Cash");
    strip->distanceTravelledText = Label("Distance");
    struct Case {
        std::string name;
        int level;
        float distance, coins, cash;
        std::string shownName, shownLevel, shownDistance;
    };
    const Case cases[] = {
        {"Fifteen_Letter", 7, 3.456f, 1234.5f, 12.75f, "Fifteen_Letter", "07", "03.46 KM"},
        {"FifteenLetters1", 12, 120.f, 25000.f, 0.f, "FifteenLetters1", "12", "120 KM"},
        {"SixteenLetters12", 0, 0.f, 0.f, 0.f, "SixteenLetters..." , "00", "00 KM"},
        {"Z\xC3\xBCrichDriverBus1", 100, 5.5f, 1e6f, 3.f, "Z\xC3\xBCrichDriverBu...", "100", "05.5 KM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::Global::statistics = game::Statistics{};
        game::Global::statistics->level = c.level;
        game::Global::statistics->travelledDistance = c.distance;
        strip->SetInfo(c.name, c.coins, c.cash);
        EXPECT_EQ(strip->userNameText->text, c.shownName);
        EXPECT_EQ(strip->levelText->text, c.shownLevel);
        EXPECT_EQ(strip->distanceTravelledText->text, c.shownDistance);
        EXPECT_EQ(strip->coinText->text, game::CurrencyController::CacualateToShort(c.coins));
        EXPECT_EQ(strip->cashText->text, game::CurrencyController::CacualateToShort(c.cash));
    }
    EXPECT_EQ(game::CurrencyController::CacualateToShort(25000), "25K");
    EXPECT_EQ(game::CurrencyController::CacualateToShort(1e6f), "1M");
}

}  // namespace
}  // namespace citybus::test
