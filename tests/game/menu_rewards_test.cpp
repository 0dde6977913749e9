#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/ui/Text.h"
#include "game/menu/MailController.h"
#include "game/menu/NewsManager.h"
#include "game/menu/SpiningManager.h"
#include "game/player/GlobalData.h"
#include "packages/calendar/Calendar.h"
#include "tests/game/player_support.h"

using namespace engine;
using calendar::Calendar;
using game::SpiningManager;

namespace citybus::test {
namespace {

TEST(SpinWheelSector, AStoppedAngleNamesItsSectorAndAFullTurnIsTheFirst) {
    struct Case {
        int angle, expected;
    } cases[] = {{0, 0}, {44, 0}, {45, 1}, {90, 2}, {315, 7}, {359, 7}, {360, 0}, {405, 1}};
    for (const auto& c : cases) EXPECT_EQ(SpiningManager::SectorAt(c.angle, 45, 8), c.expected) << c.angle;
}

TEST(SpinWheelPace, WaitsLengthenAtThresholdsRoundedToEven) {
    struct Case {
        int r, i;
        float factor;
    } cases[] = {{250, 50, 0.f},   {250, 51, 0.5f}, {250, 125, 0.5f}, {250, 126, 1.f}, {250, 175, 1.f},
                 {250, 176, 1.5f}, {250, 201, 2.f}, {250, 225, 2.f},  {250, 226, 2.5f}, {201, 100, 0.5f},
                 {201, 101, 1.f},  {200, 0, 0.f}};
    for (const auto& c : cases) EXPECT_EQ(SpiningManager::WaitFactor(c.i, c.r), c.factor) << c.r << " " << c.i;
}

TEST(SpinWheelServerDate, OnlyAPlausibleDateInAnAcceptedFormReads) {
    struct Case {
        const char* text;
        bool reads;
        int year;
        unsigned month, day;
    } cases[] = {
        {"12/18/2026", true, 2026, 12, 18}, {"03/04/2026", true, 2026, 4, 3},  {"2026/05/07", true, 2026, 5, 7},
        {"02.01.2027", false, 0, 0, 0},     {"", false, 0, 0, 0},              {"not a date", false, 0, 0, 0},
        {"01/01/0001", false, 0, 0, 0},     {"31/12/9999", false, 0, 0, 0},    {"01/01/2100", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto date = SpiningManager::ReadServerDate(c.text);
        ASSERT_EQ(date.has_value(), c.reads) << c.text;
        if (c.reads) {
            EXPECT_EQ(*date, Calendar::FromDate(c.year, c.month, c.day)) << c.text;
        }
    }
}

TEST(SpinWheelFreeSpin, OneGrantPerServerDay) {
    const long long day = SpiningManager::kTicksPerDay;
    const long long d = Calendar::Ticks(Calendar::FromDate(2027, 1, 2));
    struct Case {
        long long last, now;
        bool grants;
    } cases[] = {
        {0, d, true},                        // never granted on this device for this account
        {d, d, false},                       // the same date again
        {d, d + day - 1, false},             // later the same day
        {d, d + day, true},                  // the next calendar day, even a date-only reply
        {d + day / 2, d + day, true},        // granted at noon, the next day's midnight
        {d + day, d, false},                 // the server's date went back
    };
    for (const auto& c : cases) EXPECT_EQ(SpiningManager::GrantsFreeSpin(c.last, c.now), c.grants) << c.last << " " << c.now;
}

TEST(NewsLink, OnlyAnHttpsAddressIsOpened) {
    struct Case {
        const char* link;
        bool opens;
    } cases[] = {
        {"https://news.example.org/spring", true}, {"https://example.org", true},
        {"http://example.org", false},             {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},            {"intent://scan#Intent;end", false},
        {"https://", false},                       {"https:///path", false},
        {"HTTPS://example.org", false},            {"https://exa mple.org", false},
        {"", false},                               {" https://example.org", false},
    };
    for (const auto& c : cases) EXPECT_EQ(game::NewsManager::IsOpenableLink(c.link), c.opens) << c.link;
}

class MenuRewardsTest : public PlayerStateTest {};

TEST_F(MenuRewardsTest, TheNewsLinkButtonOpensAnHttpsLinkAndRefusesAnyOther) {
    for (auto [link, opened] : std::vector<std::pair<std::string, bool>>{{"https://example.org/a", true},
                                                                          {"market://details?id=x", false}}) {
        Application::ClearOpenedUrls();
        GameObject* go = GameObject::Create("News");
        auto* manager = go->AddComponent<game::NewsManager>();
        GameObject* button = GameObject::Create("Link");
        manager->linkBtn = button->AddComponent<engine::Button>();
        // Set twice: the second replaces the first's listener rather than adding one.
        manager->SetData(game::News{"n1", "Title", "Body", link});
        manager->SetData(game::News{"n1", "Title", "Body", link});
        manager->linkBtn->onClick.Invoke();
        EXPECT_EQ(Application::OpenedUrls().size(), opened ? 1u : 0u) << link;
    }
}

TEST_F(MenuRewardsTest, TheUnreadMarkerFollowsTheLastOpenedNewsId) {
    GameObject* go = GameObject::Create("News");
    auto* manager = go->AddComponent<game::NewsManager>();
    GameObject* marker = GameObject::Create("Unread");
    GameObject* loading = GameObject::Create("Loading");
    manager->newNewsIndicator = marker;
    manager->loadingDataIndicator = loading;
    // Opened while nothing is held: nothing is stored and the loading stays.
    game::GlobalData::news.reset();
    manager->Btn_News();
    EXPECT_FALSE(PlayerPrefs::HasKey("newsID"));
    EXPECT_TRUE(loading->activeSelf());
    game::News item{"n7", "Spring timetable", "New routes", "https://example.org"};
    game::GlobalData::news = item;
    manager->SetData(item);
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_FALSE(loading->activeSelf());
    manager->Btn_News();
    EXPECT_EQ(PlayerPrefs::GetString("newsID"), "n7");
    EXPECT_FALSE(marker->activeSelf());
    manager->SetData(item);
    EXPECT_FALSE(marker->activeSelf());
    item.id = "n8";
    manager->SetData(item);
    EXPECT_TRUE(marker->activeSelf());
    game::GlobalData::news.reset();
}

TEST_F(MenuRewardsTest, TheMailboxCountsReadMailsAndBuildsItsRowsOnce) {
    GameObject* go = GameObject::Create("Mailbox");
    auto* box = go->AddComponent<game::MailController>();
    GameObject* holder = GameObject::Create("Mails");
    box->mailHolder = holder->transform();
    box->totalMailText = go->AddComponent<Text>();
    box->mailView = [](GameObject& root) {
        auto* view = root.AddComponent<game::EmailView>();
        view->mailTitle = root.AddComponent<Text>();
    };
    for (auto [type, seen] : {std::pair{game::MailType::General, true}, {game::MailType::SeasonPass, false},
                              {game::MailType::Notice, false}}) {
        game::Mail m;
        m.type = type;
        m.isSeen = seen;
        box->mails.push_back(m);
    }
    box->InstantiateMails();
    EXPECT_EQ(box->totalMailText->text, "1/3");
    ASSERT_EQ(holder->transform()->childCount(), 3);
    EXPECT_EQ(holder->transform()->children()[1]->gameObject()->GetComponent<game::EmailView>()->mailTitle->text,
              "SeasonPass");
    box->InstantiateMails();
    EXPECT_EQ(box->totalMailText->text, "1/3");
    EXPECT_EQ(holder->transform()->childCount(), 3);
}

}  // namespace
}  // namespace citybus::test
