// Every scene the game registers loads by name and runs a few frames without a script error; a
// scene registered later joins this list on the next build.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "game/GameSettings.h"
#include "scenes/StartupScene.h"
#include "tests/support/Pump.h"
#include "tests/support/EngineTest.h"

namespace citybus::test {
namespace {

using namespace engine;

std::vector<std::string> GameScenes() {
    scenes::RegisterScenes();
    std::vector<std::string> names = SceneManager::RegisteredScenes();
    MainLoop::Reset();
    return names;
}

class EverySceneTest : public EngineTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Whatever else listens on the machine, the scenes' requests get no answer, every run alike.
        const std::string nowhere = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort());
        for (const char* key : {"gameDatabaseUrl", "houseAdVideoUrl"}) game::GameSettings::Set(key, nowhere);
        game::GameSettings::Set("analyticsEndpointUrl", nowhere + "/mp/collect");
        game::GameSettings::Set("adNetworkClipUrls", "");
        scenes::RegisterScenes();
    }
    void TearDown() override {
        game::GameSettings::Reload();
        EngineTest::TearDown();
    }
};

TEST_P(EverySceneTest, LoadsByNameAndRuns) {
    SceneManager::LoadScene(GetParam());
    MainLoop::Step(10);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), GetParam());
    // A script callback that threw is logged as "... (in <callback> of <object>)"; a request with
    // no answer is the network's business, not the scene's.
    for (const LogLine& line : Debug::Lines())
        EXPECT_FALSE(line.type == LogType::Error && line.text.find(" (in ") != std::string::npos) << line.text;
}

INSTANTIATE_TEST_SUITE_P(Game, EverySceneTest, ::testing::ValuesIn(GameScenes()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
}  // namespace citybus::test
