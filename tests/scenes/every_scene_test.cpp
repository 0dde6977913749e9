// Every scene the game registers loads by name and runs a few frames without an error; a scene
// registered later joins this list on the next build.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "scenes/StartupScene.h"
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
        scenes::RegisterScenes();
    }
};

TEST_P(EverySceneTest, LoadsByNameAndRuns) {
    SceneManager::LoadScene(GetParam());
    MainLoop::Step(10);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), GetParam());
    for (const LogLine& line : Debug::Lines()) EXPECT_NE(line.type, LogType::Error) << line.text;
}

INSTANTIATE_TEST_SUITE_P(Game, EverySceneTest, ::testing::ValuesIn(GameScenes()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
}  // namespace citybus::test
