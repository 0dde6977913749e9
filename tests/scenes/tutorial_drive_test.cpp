// A new player's first drive in the "Tutorial" scene, before the licence card: the control type
// chosen, its hints, the course with its stop and passenger, then the card.
#include "game/menu/tutorial/ControllerTutorial.h"
#include "game/menu/tutorial/TutorialCheckpointManager.h"
#include "game/menu/tutorial/TutorialPassengerHandler.h"
#include "game/menu/tutorial/TutorialStepsController.h"
#include "game/player/Global.h"
#include "packages/vehicle/Vehicle.h"
#include "packages/vehicle/VehicleManager.h"
#include "tests/scenes/SignInFixture.h"
#include "tests/scenes/TutorialDrive.h"

namespace citybus::test {
namespace {

using game::Global;

struct ControlCase {
    const char* button;
    int type;          // the preference "_ctrl" and the package's mode
    size_t hintsLeft;  // hints after the chooser
    bool wheelShown, arrowsShown;
};

class TutorialFlowTest : public GameFlowTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(TutorialFlowTest, ANewPlayerDrivesTheCourseBeforeTheLicenceCard) {
    const ControlCase& c = GetParam();
    const std::string id = std::string("learner") + std::to_string(::getpid()) + "x" + std::to_string(c.type);
    Boot();
    ASSERT_TRUE(Play("until-text \"Sign in\"\nprovider google done " + id +
                     "\ntap LoginCanvas/SignInPanel/Google\nuntil-scene Tutorial\nuntil-text \"Choose how you steer\"\nprint\n"))
        << transcript;
    // The card waits for the drive.
    EXPECT_EQ(transcript.find("Create my licence"), std::string::npos) << transcript;
    auto* hub = game::ControllerTutorial::self.get();
    ASSERT_NE(hub, nullptr);
    auto* steps = hub->tutorialStepsController.get();
    auto* course = hub->checkpointManager.get();
    ASSERT_TRUE(steps && course && hub->carBus);
    EXPECT_FALSE(hub->carBus->engineRunning());
    EXPECT_FALSE(hub->carBus->canControl);

    const std::string drive = TutorialDriveScript(c.button);
    const std::string chooseAndHints = drive.substr(0, drive.find("drive-tutorial"));
    ASSERT_TRUE(Play(chooseAndHints + "until-text \"Start the bus engine\"\n")) << transcript;
    EXPECT_EQ(engine::PlayerPrefs::GetInt("_ctrl", -1), c.type);
    EXPECT_EQ(static_cast<int>(vehicle::VehicleManager::mobileController), c.type);
    EXPECT_EQ(static_cast<int>(hub->typeOfControl), c.type);
    EXPECT_EQ(steps->stepList.size(), c.hintsLeft);
    EXPECT_TRUE(steps->hintShowDone);
    EXPECT_EQ(steps->steeringWheel->activeSelf(), c.wheelShown);
    EXPECT_EQ(steps->leftArrow->activeSelf(), c.arrowsShown);
    EXPECT_EQ(steps->rightArrow->activeSelf(), c.arrowsShown);

    ASSERT_TRUE(Play(drive.substr(drive.find("drive-tutorial")) + "until-text \"Create my licence\"\n")) << transcript;
    // The passenger rode from the pickup stop to the drop stop; the course ran to its end.
    EXPECT_FALSE(course->passengerHandler->isPickup);
    EXPECT_TRUE(course->passengerHandler->setDown());
    EXPECT_EQ(course->currentCheckpointIndex, static_cast<int>(course->checkpoints.size()));
    EXPECT_FALSE(hub->carBus->engineRunning());
    EXPECT_FALSE(hub->carBus->canControl);

    const std::string name = "Lrn" + std::to_string(::getpid() % 100000) + std::to_string(c.type);
    ASSERT_TRUE(Play("type TutorialCanvas/Form/Name " + name + "\nselect TutorialCanvas/Form/Nationality Costavel\n"
                     "tap TutorialCanvas/Form/Submit\nuntil-text ISSUED\n"))
        << transcript;
    ASSERT_TRUE(Global::zarvoUser);
    EXPECT_EQ(Stored("usernames/" + name), Global::zarvoUser->UID);
}

INSTANTIATE_TEST_SUITE_P(EachControlType, TutorialFlowTest,
                         ::testing::Values(ControlCase{"Buttons", 0, 6, false, true},
                                           ControlCase{"Tilt", 1, 4, false, false},
                                           ControlCase{"SteeringWheel", 2, 5, true, false}),
                         [](const ::testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.button); });

}  // namespace
}  // namespace citybus::test
