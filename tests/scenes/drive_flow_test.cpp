// Whole drives as a player plays them through the input script, against a real citybus-cloud:
// the door worked again and again at the source stop, pausing twice, and a ride saved, the game
// closed and the ride continued from the menu.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/driving/GameSaveLoad.h"
#include "engine/ui/Text.h"
#include "game/headless/InputScript.h"
#include "game/player/Global.h"
#include "tests/scenes/SignInFixture.h"

namespace citybus::test {
namespace {

// To the career route Ardenmoor Central -> Brynhollow Depot, the bus on the screen.
const char* kToTheRoute =
    "until-scene Menu\n"
    "until-text \"Metrolink 12\"\n"
    "tap MenuCanvas/Modes/Career\n"
    "until-text \"XP: \"\n"
    "tap MenuCanvas/CareerPanel/Terminals/ard\n"
    "tap MenuCanvas/CareerPanel/Routes/bry\n"
    "tap MenuCanvas/CareerPanel/Play\n"
    "until-scene ArdenmoorToBrynhollow 60\n"
    "until-tappable GameUI/StartButton 30\n"
    "wait 3\n";

// The start button, then the pedals as far as the source stop.
const char* kToTheStop =
    "tap GameUI/StartButton\n"
    "hold GameUI/DrivingControls/Gas 10\n"
    "hold GameUI/DrivingControls/Brake 3\n"
    "wait 1\n";

class DriveFlow : public GameFlowTest {
protected:
    void SetUp() override {
        GameFlowTest::SetUp();
        known = SeedKnownPlayer(*this, *session, FreshEmail(), 5000);
        engine::PlayerPrefs::SetString("bs", "bus2");
        engine::PlayerPrefs::SetInt("pp", 1);
    }
    // The game closed and started again on this device.
    void Restart() {
        engine::MainLoop::Reset();
        ResetPlayerState();
        engine::PlayerPrefs::Reload();
        engine::SecureStore::Reload();
        scenes::RegisterScenes();
        engine::SceneManager::LoadScene(0);
    }
    KnownPlayer known;
};

TEST_F(DriveFlow, TheDoorWorksAgainAndAgainAtTheSourceStopAndPausingTwiceIsOnePause) {
    Boot();
    ASSERT_TRUE(Play(std::string(kToTheRoute) + kToTheStop)) << transcript;
    // The stopwatch counts from the start button's press: 10 s of gas, 3 of brake and 1 standing.
    engine::GameObject* stopwatch = game::InputScript::FindActive("GameUI/Stopwatch");
    ASSERT_TRUE(stopwatch);
    EXPECT_EQ(stopwatch->GetComponent<engine::Text>()->text.rfind("00:1", 0), 0u)
        << stopwatch->GetComponent<engine::Text>()->text;
    ASSERT_TRUE(Play("tap GameUI/Dashboard/DoorSwitch\n"
                     "until-text OPEN\n"
                     "wait 12\n"
                     "tap GameUI/Dashboard/DoorSwitch\n"
                     "tap GameUI/Dashboard/DoorSwitch\n"
                     "tap GameUI/Dashboard/DoorSwitch\n"
                     "tap GameUI/Dashboard/DoorSwitch\n"
                     "tap GameUI/Dashboard/DoorSwitch\n"
                     "until-text CLOSED\n"
                     "tap GameUI/PauseButton\n"
                     "tap GameUI/PauseButton\n"
                     "tap GameUI/PausePanel/Resume\n"
                     "wait 2\n"
                     "drive 7200\n"
                     "until-scene Menu 60\n"))
        << transcript;
    EXPECT_NE(transcript.find("Trip complete: Ardenmoor Central -> Brynhollow Depot"), std::string::npos) << transcript;
    // Passengers on board pay the route's full coins; an empty bus earns a quarter.
    EXPECT_NE(transcript.find("coins 20K"), std::string::npos) << transcript;
    EXPECT_EQ(Stored("users/" + known.uid + "/statistics").at("totalMatchesWin").get<int>(), 1);
}

TEST_F(DriveFlow, ARideSavedAndClosedIsContinuedFromTheMenuAndDrivenToTheEnd) {
    Boot();
    ASSERT_TRUE(Play(std::string(kToTheRoute) + kToTheStop +
                     "tap GameUI/Dashboard/DoorSwitch\n"
                     "until-text OPEN\n"
                     "wait 12\n"
                     "tap GameUI/Dashboard/DoorSwitch\n"
                     "hold GameUI/DrivingControls/Gas 4\n"
                     "tap GameUI/PauseButton\n"
                     "tap GameUI/PausePanel/Save\n"))
        << transcript;
    ASSERT_TRUE(std::filesystem::exists(game::GameSaveLoad::SavePath()));

    Restart();
    // The show bus comes on stage once the player's records are in, the owned buses with them.
    bool continued = Play("until-scene Menu\n"
                     "until-text \"Metrolink 12\"\n"
                     "tap MenuCanvas/Modes/SavedRide\n"
                     "until-text \"You have a saved ride\"\n"
                     "print\n"
                     "tap MenuCanvas/ContinuePopup/Continue\n"
                     "until-scene ArdenmoorToBrynhollow 60\n"
                     "until-tappable GameUI/StartButton 30\n"
                     "tap GameUI/StartButton\n"
                     "drive 7200\n"
                     "until-scene Menu 60\n");
    ASSERT_TRUE(continued) << transcript;
    EXPECT_NE(transcript.find("Trip complete: Ardenmoor Central -> Brynhollow Depot"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("coins 20K"), std::string::npos) << "the passengers stayed on board" << transcript;
    EXPECT_FALSE(std::filesystem::exists(game::GameSaveLoad::SavePath())) << "the ended ride is no save";
    EXPECT_EQ(Stored("users/" + known.uid + "/statistics").at("totalMatchesWin").get<int>(), 1);
}

}  // namespace
}  // namespace citybus::test
