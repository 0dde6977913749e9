/*
 * Checks the on-disk player cache by running its component against a real folder and reading the
 * files with a separate implementation of their format. A test starts the component, saves records
 * through it, and then either unscrambles the files to compare the JSON or starts it again to see
 * what survives. A start is valid only if the device id and number in the validation record match
 * the device and the stored preferences, so the two stores must change together. Player globals
 * outlive a simulated restart, which is why tests reset them before trusting what was loaded.
 * Several tests damage a file or the preferences on purpose and check which data is dropped and
 * whether the game ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "engine/core/FileUtil.h"
#include "engine/core/GameObject.h"
#include "game/GameSettings.h"
#include "game/player/DataManager.h"
#include "tests/game/player_support.h"

using game::DataManager;
using game::Global;

namespace {

// An implementation of the file format written from its description, to check the component
// against: UTF-8 text whose UTF-16 units are XORed with the six-letter key.
std::u16string ToUtf16(const std::string& s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t cp;
        // The lead byte gives the sequence length, and its remaining bits start the code point.
        // For "ë", bytes C3 AB, n is 2, the start is 3, and (3 << 6) | 0x2B gives 0xEB. The input
        // must be well-formed UTF-8.
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
        i += static_cast<std::size_t>(n);
        // Code points above 0xFFFF need two units. For the bus emoji, 0x1F68C minus 0x10000 is
        // 0xF68C: the upper ten bits 0x3D give D83D and the lower ten bits 0x28C give DE8C.
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// The reverse of ToUtf16. It expects a high surrogate to be followed by its low half.
std::string ToUtf8(const std::u16string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // Joins the pair into one code point, and the ++i inside consumes the second unit. D83D
        // DE8C becomes 0x1F68C again, which the last branch writes as F0 9F 9A 8C.
        if (cp >= 0xD800 && cp < 0xDC00) cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Scrambles and unscrambles alike, because XOR with the same key undoes itself: "{" (0x7B) with
// "Q" (0x51) gives 0x2A, and 0x2A with "Q" gives "{" again. The key must have at least six
// characters.
std::string Scramble(const std::string& text, const std::string& key = DataManager::kDefaultScrambleKey) {
    std::u16string u = ToUtf16(text);
    // The key position counts UTF-16 units, not bytes, so an emoji uses up two letters. An ASCII
    // letter changes just the low seven bits, so a unit stays within its block of 128: surrogates
    // stay surrogates of the same half, and the UTF-8 length does not change.
    for (std::size_t i = 0; i < u.size(); ++i) u[i] = static_cast<char16_t>(u[i] ^ key[i % 6]);
    return ToUtf8(u);
}

// Fixture that plays the game's start as often as a test needs it, on one data folder, and looks
// at the files without going through the component.
class Cache : public citybus::test::PlayerStateTest {
protected:
    // Some tests change the scramble key. Reloading the settings keeps that key from reaching the
    // next test, whose files would otherwise not unscramble with the default one.
    void TearDown() override {
        game::GameSettings::Reload();
        PlayerStateTest::TearDown();
    }

    // The start of the game: a fresh process finds the data folder as the last run left it.
    DataManager* Start() {
        engine::MainLoop::Reset();
        // Preferences are read again from storage, so the new run sees what was kept and not what
        // the last run had in memory.
        engine::PlayerPrefs::Reload();
        // A quit requested in an earlier run would otherwise still be set and spoil later checks
        // of QuitRequested.
        engine::Application::ClearQuit();
        // The game object owns the component, so callers must not delete it, and they should use
        // the pointer from the latest Start.
        return engine::GameObject::Create("DataManager")->AddComponent<DataManager>();
    }

    std::string Path(const std::string& name) { return dataDir + "/GameFiles/" + name + ".uwu"; }
    // Unscrambles with the default key, so it does not fit files written under another key
    // setting. A file that cannot be read is recorded as a failure without stopping the test.
    std::string Plain(const std::string& name) {
        std::string raw;
        EXPECT_TRUE(engine::ReadFile(Path(name), raw)) << name;
        return Scramble(raw);
    }
    // Returns a sorted set, so the order in which the folder is listed does not matter. A folder
    // that does not exist yet counts as empty.
    std::set<std::string> Files() {
        std::set<std::string> out;
        if (!std::filesystem::exists(dataDir + "/GameFiles")) return out;
        for (const auto& e : std::filesystem::directory_iterator(dataDir + "/GameFiles"))
            out.insert(e.path().filename().string());
        return out;
    }
    // Gives the position of the first log line with exactly this text, or the number of lines if
    // there is none. Comparing two positions therefore also needs a check that the later one was
    // found.
    std::size_t IndexOfLine(const std::string& text) {
        auto lines = engine::Debug::Lines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text == text) return i;
        return lines.size();
    }

    // Every kind filled with something recognisable.
    void SaveEverything(DataManager* dm) {
        game::UserData u;
        u.GeoData.city = "Quellport";
        u.GeoData.country_code = "QP";
        u.Email = "rider@example.test";
        u.Username = "kestrel";
        // Mixes plain letters, two-byte letters and an emoji that takes a surrogate pair, so that
        // a saved profile exercises the text conversion.
        u.DisplayName = "Zoë 🚌 Ünal";
        u.LicenseID = "QP-4411";
        u.Gender = "Quellish";
        u.Status = 2;
        u.DisplayPictureUrl = "default://3";
        u.Age = 27;
        u.AvatarIndex = 5;
        // SaveUserData takes no argument: the record is passed through this global. The bus and
        // accessory saves below work the same way with the owned lists, so the lists must be
        // filled first.
        Global::user = u;
        dm->SaveUserData();
        game::Statistics st;
        // Four fields are set and the rest stay 0. The file test expects those zeros to be written
        // out as well.
        st.level = 7;
        st.totalXP = 1234;
        st.travelledDistance = 88.5f;
        st.totalMatchesWin = 3;
        dm->SaveStat(st);
        dm->SaveCoin(20500.5f);
        dm->SaveMultiplayerTicket(4);
        Global::AddBus({"bus1", "bus1_s1", "-Na"});
        Global::AddBus({"bus3", "bus3_s2", "-Nb"});
        Global::AddPremiumBus({"prem1P", "prem1P_s1", "-Nc"});
        dm->SaveBus();
        Global::AddItem({"steer_2", "-Ns"}, Global::ownedSteering);
        Global::AddItem({"horn_3", "-Nh"}, Global::ownedHorns);
        Global::AddItem({"charm_1", "-Nch"}, Global::ownedCharms);
        Global::AddItem({"bumper_4", "-Nbu"}, Global::ownedBumpers);
        dm->SaveSteeringData();
        dm->SaveHornData();
        dm->SaveCharmData();
        dm->SaveBumperData();
        dm->SaveSeasonExpireDate("30/11/2031");
        dm->SavePremiumUser(true, "season1");
        dm->SaveSeasonPassData({"season3", 42, {2, 1, 0}, {1, 0, 0, 0}});
        dm->SaveSeasonalEventData({"winter_run", true, 5, 3, false});
    }
};

// With no earlier record the validation fails, the leftovers are deleted and a new record is
// written, in that order.
TEST_F(Cache, FirstStartWritesAFreshValidationRecord) {
    Start();
    std::size_t validated = IndexOfLine("Cached data validate: False");
    std::size_t deleted = IndexOfLine("Saved cashed data deleted");
    EXPECT_LT(validated, deleted);
    // Completes the order check: a missing line would have the position one past the end, and this
    // rules that out for the second one.
    EXPECT_LT(deleted, engine::Debug::Lines().size());

    EXPECT_EQ(Files(), (std::set<std::string>{"JpWnip.uwu"}));
    auto record = engine::Json::parse(Plain("JpWnip"));
    std::string number = engine::PlayerPrefs::GetString("_validateNumber");
    // The same number sits in the file and in the preferences, and the file adds the device id. A
    // later start compares these.
    EXPECT_EQ(record, (engine::Json{{"id", engine::SystemInfo::deviceUniqueIdentifier()}, {"number", number}}));
    int n = std::stoi(number);
    EXPECT_GE(n, 1000);
    // Numbers run from 1000 to 9998, so the "9999" used by later tests can never match a real one.
    EXPECT_LE(n, 9998);
}

// The number is used once: a valid start accepts it and at once writes a new one to both places.
TEST_F(Cache, EachValidStartRenewsTheNumber) {
    Start();
    std::string first = engine::PlayerPrefs::GetString("_validateNumber");
    // The second turn matters, as it shows that a renewed record is itself accepted at the next
    // start.
    for (int run = 0; run < 2; ++run) {
        engine::Debug::Clear();
        Start();
        EXPECT_TRUE(engine::Debug::ContainsExact("Cached data validate: True"));
        EXPECT_FALSE(engine::Debug::Contains("Saved cashed data deleted"));
        std::string now = engine::PlayerPrefs::GetString("_validateNumber");
        // The new number has to differ from the last one, so a draw that repeated it would fail
        // here.
        EXPECT_NE(now, first);
        EXPECT_EQ(engine::Json::parse(Plain("JpWnip"))["number"], now);
        first = now;
    }
}

// A round trip for the saved kinds: save, restart, then compare through the getters and the owned
// lists.
TEST_F(Cache, EveryKindSurvivesARestart) {
    SaveEverything(Start());
    // Clears the player globals, so the values checked after the restart must come from the files
    // and not from the run before.
    citybus::test::ResetPlayerState();
    DataManager* dm = Start();
    ASSERT_TRUE(engine::Debug::ContainsExact("Cached data validate: True"));

    EXPECT_TRUE(dm->HasDataUser());
    EXPECT_TRUE(dm->HasDataStat());
    EXPECT_TRUE(dm->HasDataCoin());
    EXPECT_TRUE(dm->HasDataTicket());
    EXPECT_TRUE(dm->HasDataBus());
    EXPECT_TRUE(dm->HasDataSteering());
    EXPECT_TRUE(dm->HasDataHorn());
    EXPECT_TRUE(dm->HasDataCharm());
    EXPECT_TRUE(dm->HasDataBumper());
    EXPECT_TRUE(dm->HasDataSeasonExpireDate());
    EXPECT_TRUE(dm->HasDataIsPremium());
    EXPECT_TRUE(dm->HasDataSeasonPass());
    EXPECT_TRUE(dm->HasDataSeasonalEvent("winter_run"));
    // The event check looks for an id and not just for the file, so an unknown event is absent
    // although the file exists.
    EXPECT_FALSE(dm->HasDataSeasonalEvent("spring_run"));

    game::UserData u = dm->GetUserData();
    EXPECT_EQ(u.DisplayName, "Zoë 🚌 Ünal");
    EXPECT_EQ(u.GeoData.city, "Quellport");
    EXPECT_EQ(u.GeoData.country_code, "QP");
    EXPECT_EQ(u.Username, "kestrel");
    EXPECT_EQ(u.LicenseID, "QP-4411");
    EXPECT_EQ(u.Gender, "Quellish");
    EXPECT_EQ(u.Status, 2);
    EXPECT_EQ(u.DisplayPictureUrl, "default://3");
    EXPECT_EQ(u.Age, 27);
    EXPECT_EQ(u.AvatarIndex, 5);
    EXPECT_EQ(dm->GetStat().level, 7);
    EXPECT_FLOAT_EQ(dm->GetStat().travelledDistance, 88.5f);
    EXPECT_EQ(dm->GetStat().totalMatchesWin, 3);
    EXPECT_FLOAT_EQ(dm->GetCoin(), 20500.5f);
    EXPECT_EQ(dm->GetMultiplayerTicket(), 4);
    EXPECT_EQ(dm->GetSeasonExpitreDate(), "30/11/2031");
    EXPECT_TRUE(dm->GetIsPremium());
    auto pass = dm->GetSeasonPassData();
    EXPECT_EQ(pass.seasonPassID, "season3");
    EXPECT_EQ(pass.currentBadge, 42);
    EXPECT_EQ(pass.freeTiers, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(pass.premiumTires, (std::vector<int>{1, 0, 0, 0}));
    auto event = dm->GetSeasonalEventData("winter_run");
    ASSERT_TRUE(event.has_value());
    EXPECT_TRUE(event->isAchived);
    EXPECT_EQ(event->adsProgress, 5);
    EXPECT_EQ(event->travelProgress, 3);

    // The owned lists live in the globals and are filled by these load calls, so they must come
    // before the list checks.
    dm->LoadBus();
    dm->LoadDataSteering();
    dm->LoadDataHorn();
    dm->LoadDataCharm();
    dm->LoadDataBumper();
    ASSERT_EQ(Global::ownedBuses.size(), 2u);
    EXPECT_EQ(Global::ownedBuses[1].busId, "bus3");
    // The second entry is compared, which shows that the order of purchase and the chosen skin are
    // kept as well.
    EXPECT_EQ(Global::ownedBuses[1].selectedSkin, "bus3_s2");
    EXPECT_EQ(Global::ownedBuses[1].pushID, "-Nb");
    ASSERT_EQ(Global::ownedPremiumBuses.size(), 1u);
    EXPECT_EQ(Global::ownedPremiumBuses[0].busId, "prem1P");
    ASSERT_EQ(Global::ownedSteering.size(), 1u);
    EXPECT_EQ(Global::ownedSteering[0].itemId, "steer_2");
    EXPECT_EQ(Global::ownedHorns.at(0).itemId, "horn_3");
    EXPECT_EQ(Global::ownedCharms.at(0).itemId, "charm_1");
    EXPECT_EQ(Global::ownedBumpers.at(0).pushID, "-Nbu");
    EXPECT_TRUE(Global::ownedPaints.empty()) << "only four accessory kinds are cached";
}

// Fixes the file format itself. The round trip above would still pass if saving and loading
// changed together, but caches already on players' devices would then stop loading.
TEST_F(Cache, FilesHoldTheRecordsFieldNameJsonScrambled) {
    DataManager* dm = Start();
    SaveEverything(dm);
    struct Case {
        std::string file;
        std::string json;
    };
    // The expected JSON is compared as text, so field order and number form count too:
    // whole-number fields have no decimal point, while the float matchWinRate is written as 0.0.
    for (const Case& c : {
             Case{"AryjDe", R"({"coin":20500.5})"},
             Case{"PmWClS", R"({"ticket":4})"},
             Case{"lPyYld", R"({"isPremium":true,"seasonPassID":"season1"})"},
             Case{"eMmlFm", R"({"date":"30/11/2031"})"},
             Case{"uPYdms", R"({"item":[{"itemId":"steer_2","pushID":"-Ns"}]})"},
             Case{"ENCvrr", R"({"busNormal":[{"busId":"bus1","selectedSkin":"bus1_s1","pushID":"-Na"},)"
                            R"({"busId":"bus3","selectedSkin":"bus3_s2","pushID":"-Nb"}],)"
                            R"("busPremium":[{"busId":"prem1P","selectedSkin":"prem1P_s1","pushID":"-Nc"}]})"},
             Case{"EfDjgo", R"({"seasonPassID":"season3","currentBadge":42,"freeTiers":[2,1,0],"premiumTires":[1,0,0,0]})"},
             Case{"jupTKQ", R"({"data":[{"eventID":"winter_run","isAchived":true,"adsProgress":5,)"
                            R"("travelProgress":3,"isClaimed":false}]})"},
             Case{"pkjGIQ", R"({"level":7,"totalXP":1234,"travelledDistance":88.5,"totalBusOwned":0,)"
                            R"("totalMatchesMP":0,"totalMatchesWin":3,"matchWinRate":0.0,"totalMatchesPlayed":0})"},
         }) {
        std::string raw;
        ASSERT_TRUE(engine::ReadFile(Path(c.file), raw)) << c.file;
        EXPECT_NE(raw, c.json) << c.file << " is stored in the clear";
        // Unscrambled here by the test's own code, so a mistake shared by the component's save and
        // load would still be seen.
        EXPECT_EQ(Scramble(raw), c.json) << c.file;
    }
    std::string user = Plain("yWFsWN");
    // rfind with position 0 can only match at the very start, so this is a test for the beginning
    // of the text.
    EXPECT_EQ(user.rfind(R"({"GeoData":{"country_name":"","country_code":"QP","city":"Quellport",)", 0), 0u) << user;
    EXPECT_NE(user.find("\"DisplayName\":\"Zoë 🚌 Ünal\""), std::string::npos) << user;
}

// Scrambling works on UTF-16 units, where a careless change could split a surrogate pair and leave
// text that cannot be written as UTF-8. The name below covers the edges where that would happen.
TEST_F(Cache, ScrambledTextStaysValidUtf8ForAnyCharacter) {
    DataManager* dm = Start();
    game::UserData u;
    // Characters from each UTF-8 length, the edges of the surrogate range and a noncharacter.
    u.DisplayName = "A~\x7f" "é߿ࠀ\xed\x9f\xbf\xee\x80\x80￿𐀀🚌\xf4\x8f\xbf\xbf";
    Global::user = u;
    dm->SaveUserData();
    std::string raw;
    ASSERT_TRUE(engine::ReadFile(Path("yWFsWN"), raw));
    // Decoding and encoding again must give the same bytes, which a half pair or an overlong
    // sequence would not.
    EXPECT_EQ(ToUtf8(ToUtf16(raw)), raw) << "every scrambled unit must encode as it decodes";
    EXPECT_NO_THROW(engine::Json::parse(Scramble(raw)));

    // A second start reads the file back, so the component's own decoding is checked as well as
    // the test's.
    Start();
    ASSERT_TRUE(DataManager::self->HasDataUser());
    EXPECT_EQ(DataManager::self->GetUserData().DisplayName, u.DisplayName);
}

// A save writes both lists in full and does not append, so the second save must contain the older
// bus once and the new ones beside it.
TEST_F(Cache, SaveBusWritesTheWholeOwnedLists) {
    DataManager* dm = Start();
    Global::AddBus({"bus1", "bus1_s1", "-N1"});
    dm->SaveBus();
    Global::AddBus({"bus2", "bus2_s1", "-N2"});  // the purchase
    Global::AddPremiumBus({"prem2P", "prem2P_s1", "-N3"});
    dm->SaveBus();

    auto j = engine::Json::parse(Plain("ENCvrr"));
    ASSERT_EQ(j["busNormal"].size(), 2u);
    EXPECT_EQ(j["busNormal"][0]["busId"], "bus1");
    EXPECT_EQ(j["busNormal"][1]["busId"], "bus2");
    ASSERT_EQ(j["busPremium"].size(), 1u);
    EXPECT_EQ(j["busPremium"][0]["busId"], "prem2P");
}

// Events share one file. Saving an event whose id is already there replaces that entry in place,
// and other events are left alone.
TEST_F(Cache, SeasonalEventSaveReplacesByEventId) {
    DataManager* dm = Start();
    dm->SaveSeasonalEventData({"winter_run", false, 1, 0, false});
    dm->SaveSeasonalEventData({"harbour_week", false, 0, 2, false});
    dm->SaveSeasonalEventData({"winter_run", true, 6, 4, true});
    // Three saves but two ids, so two entries. Appending without a search would give three.
    ASSERT_EQ(dm->seasonalEventData.data.size(), 2u);
    auto winter = dm->GetSeasonalEventData("winter_run");
    ASSERT_TRUE(winter.has_value());
    EXPECT_EQ(winter->adsProgress, 6);
    EXPECT_TRUE(winter->isClaimed);
    EXPECT_FALSE(dm->GetSeasonalEventData("no_such_event").has_value());

    auto j = engine::Json::parse(Plain("jupTKQ"));
    ASSERT_EQ(j["data"].size(), 2u);
    // The replaced event keeps its first place in the file and is not moved behind the one saved
    // after it.
    EXPECT_EQ(j["data"][0]["eventID"], "winter_run");
    EXPECT_EQ(j["data"][0]["adsProgress"], 6);
    EXPECT_EQ(j["data"][1]["eventID"], "harbour_week");
}

// A getter does not reveal whether there is data: the date getter answers with a built-in date
// although no file exists. Callers have to ask the matching HasData method first.
TEST_F(Cache, EmptyCopiesAnswerTheirDefaults) {
    DataManager* dm = Start();
    EXPECT_EQ(dm->GetSeasonExpitreDate(), "20/08/2023");
    EXPECT_FALSE(dm->HasDataSeasonExpireDate());
    EXPECT_FALSE(dm->HasDataUser());
    EXPECT_FALSE(dm->HasDataSeasonalEvent("winter_run"));
    EXPECT_EQ(dm->GetCoin(), 0);
    EXPECT_FALSE(dm->GetIsPremium());
    EXPECT_TRUE(dm->GetUserData().GeoData.city.empty());
}

// Deleting has to clear the copies in memory too. Otherwise the next save would write the old
// account's records back into the new files.
TEST_F(Cache, DeleteDataAlsoForgetsTheCopiesInMemory) {
    DataManager* dm = Start();
    SaveEverything(dm);
    // The first start logs the same deletion line, so the log is cleared to make sure that the
    // line found belongs to this call.
    engine::Debug::Clear();
    dm->DeleteData();
    EXPECT_TRUE(engine::Debug::ContainsExact("Saved cashed data deleted"));
    // The folder does not end up empty: a new validation record is written, so the next start
    // accepts the cache.
    EXPECT_EQ(Files(), (std::set<std::string>{"JpWnip.uwu"}));
    EXPECT_EQ(engine::Json::parse(Plain("JpWnip"))["number"], engine::PlayerPrefs::GetString("_validateNumber"));

    EXPECT_TRUE(dm->GetUserData().DisplayName.empty());
    EXPECT_EQ(dm->GetStat().level, 0);
    EXPECT_EQ(dm->GetCoin(), 0);
    EXPECT_EQ(dm->GetMultiplayerTicket(), 0);
    EXPECT_EQ(dm->GetSeasonExpitreDate(), "20/08/2023");
    EXPECT_FALSE(dm->GetIsPremium());
    EXPECT_TRUE(dm->GetSeasonPassData().seasonPassID.empty());
    EXPECT_FALSE(dm->GetSeasonalEventData("winter_run").has_value());

    // The next account's first event write carries nothing of the last one's.
    citybus::test::ResetPlayerState();
    // This adds to the list in memory, which is then saved whole. Had "winter_run" stayed there,
    // the file would hold two events.
    dm->SaveSeasonalEventData({"harbour_week", false, 1, 0, false});
    Global::AddBus({"bus1", "", "-Nnew"});
    dm->LoadBus();
    // The new bus was never saved and the old bus file is gone, so the load must leave the list as
    // it is. The last account's two normal buses would have raised the count.
    EXPECT_EQ(Global::ownedBuses.size(), 1u);
    EXPECT_EQ(engine::Json::parse(Plain("jupTKQ"))["data"].size(), 1u);
}

// Breaks one part of the validation at a time: the device id, the number, or the preferences as a
// whole.
TEST_F(Cache, ACacheFromAnotherDeviceOrAnOldNumberIsDeleted) {
    struct Case {
        const char* what;
        // Plain function pointers are enough, since the lambdas capture nothing.
        void (*tamper)();
    };
    for (const Case& c : {
             Case{"another device", [] { engine::SystemInfo::SetDeviceUniqueIdentifier("someone-elses-phone"); }},
             Case{"another number", [] { engine::PlayerPrefs::SetString("_validateNumber", "9999"); }},
             Case{"cleared preferences", [] { engine::PlayerPrefs::DeleteAll(); }},
         }) {
        SCOPED_TRACE(c.what);
        SaveEverything(Start());
        // The change is made between two starts, and the log is cleared after it, so the lines
        // checked below come from the second start.
        c.tamper();
        engine::Debug::Clear();
        DataManager* dm = Start();
        EXPECT_TRUE(engine::Debug::ContainsExact("Cached data validate: False"));
        EXPECT_TRUE(engine::Debug::ContainsExact("Saved cashed data deleted"));
        EXPECT_EQ(Files(), (std::set<std::string>{"JpWnip.uwu"}));
        EXPECT_FALSE(dm->HasDataCoin());
        EXPECT_EQ(dm->GetCoin(), 0);
        // A cache that belongs elsewhere is dropped and play goes on. Ending the game is kept for
        // files that fail to read back.
        EXPECT_FALSE(engine::Application::QuitRequested());
        citybus::test::ResetPlayerState();
    }
}

// Whatever is wrong with a file, the reaction is the same: log, delete the cache, write a new
// record and ask the game to quit.
TEST_F(Cache, AFileThatDoesNotReadBackEndsTheGameAndLeavesAFreshValidation) {
    struct Case {
        const char* what;
        std::string content;  // as it lies on disk
    };
    std::string coinJson = R"({"coin":20500.5})";
    // The cases fail at different stages. Some are not valid UTF-8, some unscramble to broken
    // JSON, such as the first seven characters {"coin" alone, and two are valid JSON of the wrong
    // shape: an array, and a text where a number belongs.
    for (const Case& c : {
             Case{"one character changed", Scramble(R"({"coin":20500.5x)")},
             Case{"cut short", Scramble(coinJson).substr(0, 7)},
             Case{"empty", ""},
             Case{"not UTF-8", "\xff\xfe\x80"},
             Case{"a UTF-8 surrogate", Scramble(coinJson) + "\xed\xa0\x80"},
             Case{"not an object", Scramble("[1,2]")},
             Case{"a field of another type", Scramble(R"({"coin":"lots"})")},
             Case{"another key", Scramble(coinJson, "QwErTy")},
         }) {
        SCOPED_TRACE(c.what);
        DataManager* dm = Start();
        SaveEverything(dm);
        // The file is replaced while the component is running and still holds the right coin
        // value, so the check below must read the disk to notice it.
        ASSERT_TRUE(engine::WriteFileAtomic(Path("AryjDe"), c.content));
        engine::Debug::Clear();

        // This query has side effects: on a bad file it deletes the cache and requests the quit,
        // besides answering false.
        EXPECT_FALSE(dm->HasDataCoin());

        EXPECT_TRUE(engine::Debug::ContainsExact("saved data was changed outside the game. Quiting game"));
        EXPECT_TRUE(engine::Application::QuitRequested());
        // One bad file costs the whole cache: the other kinds were intact but are deleted too.
        EXPECT_EQ(Files(), (std::set<std::string>{"JpWnip.uwu"}));
        // The new record matches the preferences, so the next start begins with a valid, empty
        // cache.
        EXPECT_EQ(engine::Json::parse(Plain("JpWnip"))["number"], engine::PlayerPrefs::GetString("_validateNumber"));
        citybus::test::ResetPlayerState();
    }
}

// Corrupting one kind's file must trip exactly that kind's check: a check that read another
// kind's file would answer true here and keep the game running.
TEST_F(Cache, EachHasDataCheckReadsItsOwnFile) {
    struct Case {
        const char* file;
        // Takes the component as an argument because each case runs against a newly started one.
        std::function<bool(DataManager&)> check;
    };
    for (const Case& c : {
             Case{"yWFsWN", [](DataManager& d) { return d.HasDataUser(); }},
             Case{"pkjGIQ", [](DataManager& d) { return d.HasDataStat(); }},
             Case{"AryjDe", [](DataManager& d) { return d.HasDataCoin(); }},
             Case{"PmWClS", [](DataManager& d) { return d.HasDataTicket(); }},
             Case{"ENCvrr", [](DataManager& d) { return d.HasDataBus(); }},
             Case{"uPYdms", [](DataManager& d) { return d.HasDataSteering(); }},
             Case{"PpBCqB", [](DataManager& d) { return d.HasDataHorn(); }},
             Case{"DTeKRo", [](DataManager& d) { return d.HasDataCharm(); }},
             Case{"LoDGHc", [](DataManager& d) { return d.HasDataBumper(); }},
             Case{"eMmlFm", [](DataManager& d) { return d.HasDataSeasonExpireDate(); }},
             Case{"lPyYld", [](DataManager& d) { return d.HasDataIsPremium(); }},
             Case{"EfDjgo", [](DataManager& d) { return d.HasDataSeasonPass(); }},
             Case{"jupTKQ", [](DataManager& d) { return d.HasDataSeasonalEvent("winter_run"); }},
         }) {
        SCOPED_TRACE(c.file);
        DataManager* dm = Start();
        SaveEverything(dm);
        // First the intact file must be accepted without a quit. Without this, a check that
        // answered false for some other reason would seem to pass.
        ASSERT_TRUE(c.check(*dm));
        ASSERT_FALSE(engine::Application::QuitRequested());
        // The text {"broken" lacks its value and closing brace, so it fails as JSON for any kind
        // of record.
        ASSERT_TRUE(engine::WriteFileAtomic(Path(c.file), Scramble(R"({"broken")")));

        EXPECT_FALSE(c.check(*dm));

        EXPECT_TRUE(engine::Application::QuitRequested());
        EXPECT_EQ(Files(), (std::set<std::string>{"JpWnip.uwu"}));
        citybus::test::ResetPlayerState();
    }
}

// ValidateData only judges the cache: if it is not valid, the record, the number and the files are
// left untouched. If it is valid, the number is renewed.
TEST_F(Cache, ValidateDataRenewsOnlyAValidCache) {
    DataManager* dm = Start();
    dm->SaveCoin(300);
    std::string number = engine::PlayerPrefs::GetString("_validateNumber");
    // 9999 lies outside the range the component draws from, so it cannot equal the number in the
    // record by chance.
    engine::PlayerPrefs::SetString("_validateNumber", "9999");
    std::string before;
    ASSERT_TRUE(engine::ReadFile(Path("JpWnip"), before));
    engine::Debug::Clear();

    EXPECT_FALSE(dm->ValidateData());
    EXPECT_TRUE(engine::Debug::ContainsExact("Cached data validate: False"));
    EXPECT_EQ(engine::PlayerPrefs::GetString("_validateNumber"), "9999");
    std::string after;
    ASSERT_TRUE(engine::ReadFile(Path("JpWnip"), after));
    // Compares the raw bytes, so even a record rewritten with the same kind of content but a new
    // number would be noticed.
    EXPECT_EQ(after, before);
    EXPECT_TRUE(dm->PathExist(DataManager::kCoinFile)) << "deleting is the caller's step";

    // With the original number back, the pair matches again. That it still works shows that the
    // failed attempt did not use up the record.
    engine::PlayerPrefs::SetString("_validateNumber", number);
    EXPECT_TRUE(dm->ValidateData());
    std::string renewed = engine::PlayerPrefs::GetString("_validateNumber");
    EXPECT_NE(renewed, number);
    EXPECT_EQ(engine::Json::parse(Plain("JpWnip"))["number"], renewed);
    // After renewal the preferences, the file and the copy in memory must hold the same number.
    EXPECT_EQ(dm->validate.number, renewed);
}

// The damage is found while the files are being loaded at start, not by a later HasData call.
TEST_F(Cache, ACorruptFileFoundAtStartEndsTheGame) {
    SaveEverything(Start());
    std::string raw;
    ASSERT_TRUE(engine::ReadFile(Path("pkjGIQ"), raw));
    // Flipping the lowest bit before or after unscrambling gives the same result, as both are
    // XORs: 0x7B becomes 0x7A for any key.
    raw[0] = static_cast<char>(raw[0] ^ 1);  // "{" becomes "z" once unscrambled
    ASSERT_TRUE(engine::WriteFileAtomic(Path("pkjGIQ"), raw));
    citybus::test::ResetPlayerState();

    DataManager* dm = Start();

    // Validation covers the device id and the number, not the contents of the other files, so it
    // succeeds here and the load is what finds the damage.
    EXPECT_TRUE(engine::Debug::ContainsExact("Cached data validate: True"));
    EXPECT_TRUE(engine::Debug::ContainsExact("saved data was changed outside the game. Quiting game"));
    EXPECT_TRUE(engine::Application::QuitRequested());
    EXPECT_EQ(Files(), (std::set<std::string>{"JpWnip.uwu"}));
    EXPECT_TRUE(dm->GetUserData().Username.empty()) << "what was read before the bad file is dropped too";
}

// A second component runs its start-up and is destroyed within a frame, while the first stays
// registered, even across a scene load.
TEST_F(Cache, TheFirstInstanceStaysRegistered) {
    DataManager* first = Start();
    EXPECT_EQ(DataManager::self.get(), first);
    engine::Debug::Clear();
    auto* second = engine::GameObject::Create("DataManager again")->AddComponent<DataManager>();
    EXPECT_TRUE(engine::Debug::ContainsExact("Cached data validate: True")) << "the copy runs the start-up too";
    // The Ref turns null once the component is destroyed. The raw pointer must not be used after
    // the step.
    engine::Ref<DataManager> secondRef(second);
    engine::MainLoop::Step();
    EXPECT_EQ(secondRef.get(), nullptr);
    EXPECT_EQ(DataManager::self.get(), first);

    engine::SceneManager::RegisterScene("Other", [](engine::Scene) {});
    engine::SceneManager::LoadScene("Other");
    engine::MainLoop::Step(2);
    EXPECT_EQ(DataManager::self.get(), first) << "kept across scene loads";
}

// The stored news item must be gone after each of three signals: pausing, resuming and quitting.
TEST_F(Cache, TheNewsItemIsDroppedOnPauseResumeAndQuit) {
    Start();
    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not form one list.
    for (auto signal : {+[] { engine::Application::SetPaused(true); }, +[] { engine::Application::SetPaused(false); },
                        +[] { engine::Application::Quit(); }}) {
        // Set again on every turn, because the signal before it has just cleared it.
        game::GlobalData::news = game::News{"n7", "Ferry times", "New timetable", "https://example.test/n7"};
        signal();
        EXPECT_FALSE(game::GlobalData::news.has_value());
    }
}

// The key comes from the settings if it is usable, and from the built-in default if not.
TEST_F(Cache, TheScrambleKeyIsASetting) {
    // Set before the start so that the whole run, including the validation record, uses this key.
    game::GameSettings::Set("cacheScrambleKey", "QwErTy");
    DataManager* dm = Start();
    dm->SaveCoin(7);
    std::string raw;
    ASSERT_TRUE(engine::ReadFile(Path("AryjDe"), raw));
    // The coin is a float, so 7 is written as 7.0. The key has to be given here, as the default
    // one would not unscramble this file.
    EXPECT_EQ(Scramble(raw, "QwErTy"), R"({"coin":7.0})");

    game::GameSettings::Set("cacheScrambleKey", "not-six-letters");
    engine::Debug::Clear();
    // This setting is longer than six characters, so the default key is used instead and the
    // setting's name is logged. The answer changes without a restart.
    EXPECT_EQ(DataManager::ScrambleKey(), DataManager::kDefaultScrambleKey);
    EXPECT_TRUE(engine::Debug::Contains("cacheScrambleKey"));
}

}  // namespace
