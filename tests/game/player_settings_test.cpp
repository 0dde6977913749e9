#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/FileUtil.h"
#include "game/GameSettings.h"
#include "game/player/GlobalData.h"
#include "tests/support/EngineTest.h"

using game::GameSettings;

namespace {

class Settings : public citybus::test::EngineTest {
protected:
    void TearDown() override {
        ::unsetenv("CITYBUS_SETTINGS");
        ::unsetenv("CITYBUS_TEST_ONLY_VALUE");
        GameSettings::Reload();
        EngineTest::TearDown();
    }
};

TEST_F(Settings, EnvironmentNamesAreUpperSnakeCase) {
    EXPECT_EQ(GameSettings::EnvironmentName("playStoreBase"), "CITYBUS_PLAY_STORE_BASE");
    EXPECT_EQ(GameSettings::EnvironmentName("cloudUrl"), "CITYBUS_CLOUD_URL");
    EXPECT_EQ(GameSettings::EnvironmentName("apiKey"), "CITYBUS_API_KEY");
    EXPECT_EQ(GameSettings::EnvironmentName("ga4.measurementId"), "CITYBUS_GA4_MEASUREMENT_ID");
}

TEST_F(Settings, RunTimeThenEnvironmentThenUserFileThenCheckoutThenFallback) {
    const std::string key = "testOnlyValue";
    EXPECT_EQ(GameSettings::GetString(key, "fallback"), "fallback");

    std::string file = dataDir + "/secrets.json";
    ASSERT_TRUE(engine::WriteFileAtomic(file, R"({"testOnlyValue":"from file","number":5})"));
    ::setenv("CITYBUS_SETTINGS", file.c_str(), 1);
    GameSettings::Reload();
    EXPECT_EQ(GameSettings::GetString(key, "fallback"), "from file");
    EXPECT_EQ(GameSettings::GetString("number", ""), "5");

    ::setenv("CITYBUS_TEST_ONLY_VALUE", "from env", 1);
    EXPECT_EQ(GameSettings::GetString(key, "fallback"), "from env");

    GameSettings::Set(key, "set at run time");
    EXPECT_EQ(GameSettings::GetString(key, "fallback"), "set at run time");
    GameSettings::Reload();
    EXPECT_EQ(GameSettings::GetString(key, "fallback"), "from env");
}

TEST_F(Settings, AFileThatIsNotAnObjectIsIgnored) {
    std::string file = dataDir + "/broken.json";
    ASSERT_TRUE(engine::WriteFileAtomic(file, "[not json"));
    ::setenv("CITYBUS_SETTINGS", file.c_str(), 1);
    GameSettings::Reload();
    EXPECT_EQ(GameSettings::GetString("testOnlyValue", "fallback"), "fallback");
}

TEST_F(Settings, TheStoreLinkPrefixComesFromTheSettings) {
    EXPECT_EQ(game::GlobalData::PLAYSTOREBASE, GameSettings::GetString("playStoreBase", "unset"));
    EXPECT_FALSE(game::GlobalData::PLAYSTOREBASE.empty());
}

}  // namespace
