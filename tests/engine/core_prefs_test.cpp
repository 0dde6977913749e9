/*
 * Checks what the engine keeps on disk, preferences, secrets and a device identifier, and how
 * records turn into JSON and back. The storage tests write a value, call Reload and read again, so
 * a value held only in memory would not pass. They work in the fixture's dataDir, where some of
 * them also open or create the files directly. The JSON tests compare whole strings, which fixes
 * field order and number format as well as content.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/EngineTest.h"

using namespace engine;

struct Inner {
    double n = 1.5;
};
CITYBUS_JSON_FIELDS(Inner, n)
struct Rec {
    // zeta stands before alpha, so output sorted by key would not match the expected text.
    std::string zeta = "default";
    int alpha = 0;
    Inner inner;
};
CITYBUS_JSON_FIELDS(Rec, zeta, alpha, inner)
struct Floats {
    float f = 0.f;
    std::vector<float> list;
    // A double next to the floats: it must print as 0.1, whatever the float fields hold.
    double d = 0.1;
};
CITYBUS_JSON_FIELDS(Floats, f, list, d)

namespace {

using Prefs = citybus::test::EngineTest;

TEST_F(Prefs, TypedValuesPersistAcrossReload) {
    PlayerPrefs::SetInt("coins", 42);
    PlayerPrefs::SetFloat("_bsDirtbus1", 0.25f);
    PlayerPrefs::SetString("bs", "bus3");
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 42);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("_bsDirtbus1"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("bs"), "bus3");
    // The key exists but holds an int, so a string read falls back as if it were missing.
    EXPECT_EQ(PlayerPrefs::GetString("coins", "fallback"), "fallback") << "another type reads as the default";
    EXPECT_EQ(PlayerPrefs::GetInt("missing", 7), 7);
    EXPECT_FALSE(PlayerPrefs::HasKey("missing"));
    PlayerPrefs::DeleteKey("coins");
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
    EXPECT_TRUE(PlayerPrefs::HasKey("bs"));
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("bs"));
}

TEST_F(Prefs, DamagedFileStartsOverInsteadOfCrashing) {
    // The text breaks off inside a value. The temporary stream closes at the end of the statement,
    // so the file is complete on disk before Reload reads it.
    std::ofstream(std::filesystem::path(dataDir) / "prefs.json") << "{\"bs\": {\"t\":";
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("bs", "bus1"), "bus1");
    // A write after the damage has to leave a readable file, or the second Reload would lose
    // "bus2".
    PlayerPrefs::SetString("bs", "bus2");
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("bs"), "bus2");
}

TEST_F(Prefs, SecretsLiveApartOwnerOnlyAndNeverInTheLog) {
    SecureStore::Set("refreshToken", "secret-value-123");
    auto file = std::filesystem::path(dataDir) / "secure.json";
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions; 0600 is read and write for the
    // owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    SecureStore::Reload();
    EXPECT_EQ(SecureStore::Get("refreshToken"), "secret-value-123");
    EXPECT_FALSE(PlayerPrefs::HasKey("refreshToken"));
    // Scanned after Set, Reload and Get, so a log line from one of these steps would be noticed.
    for (const auto& l : Debug::Lines()) EXPECT_EQ(l.text.find("secret-value-123"), std::string::npos);
    PlayerPrefs::DeleteAll();
    EXPECT_TRUE(SecureStore::Has("refreshToken"));
}

TEST_F(Prefs, DeviceIdentifierIsStablePerDataFolder) {
    std::string id = SystemInfo::deviceUniqueIdentifier();
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);
    std::string other = citybus::test::MakeTempDir("device");
    Application::SetPersistentDataPath(other);
    EXPECT_NE(SystemInfo::deviceUniqueIdentifier(), id);
    // The first folder must give its first identifier again. Switching back also comes before the
    // other folder is deleted, so the engine is not left with a path that is gone.
    Application::SetPersistentDataPath(dataDir);
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);
    std::filesystem::remove_all(other);
}

TEST_F(Prefs, JsonUtilityKeepsFieldOrderAndDefaults) {
    Rec r;
    r.zeta = "z";
    r.alpha = 2;
    EXPECT_EQ(JsonUtility::ToJson(r), R"({"zeta":"z","alpha":2,"inner":{"n":1.5}})");
    // The unknown key "extra" is ignored, and only the field that is present changes.
    Rec back = JsonUtility::FromJson<Rec>(R"({"alpha":9,"extra":true})");
    EXPECT_EQ(back.alpha, 9);
    EXPECT_EQ(back.zeta, "default") << "absent fields keep the record's default";
    EXPECT_THROW(JsonUtility::FromJson<Rec>("not json"), std::exception);
    // Valid JSON, but an array cannot fill a record, so it throws like broken text does.
    EXPECT_THROW(JsonUtility::FromJson<Rec>("[1,2]"), std::exception);
}

TEST_F(Prefs, JsonUtilityWritesFloatsAsTheShortestTextThatReadsBack) {
    struct Case {
        float value;
        const char* text;
    };
    // A third needs eight digits to read back as the same float, while 0.1f needs one. Whole
    // values keep ".0", and very small or large ones use an exponent.
    const Case cases[] = {{0.1f, "0.1"},          {1.f / 3.f, "0.33333334"}, {16777216.f, "16777216.0"},
                          {1e-7f, "1e-07"},       {3.4028235e38f, "3.4028235e+38"}, {-2.5f, "-2.5"},
                          {0.f, "0.0"}};
    for (const auto& c : cases) {
        Floats r;
        r.f = c.value;
        r.list = {c.value};
        std::string text = JsonUtility::ToJson(r);
        EXPECT_EQ(text, std::string(R"({"f":)") + c.text + R"(,"list":[)" + c.text + R"(],"d":0.1})");
        Floats back = JsonUtility::FromJson<Floats>(text);
        // Compared exactly, not within a tolerance: the text has to restore the very same float.
        EXPECT_EQ(back.f, c.value) << text;
        EXPECT_EQ(back.list, std::vector<float>{c.value});
    }
}

}  // namespace
