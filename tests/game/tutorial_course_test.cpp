// The tutorial drive's parts: the control chooser and its hints, the objective line, the course
// of checkpoints and the passenger's walk in and out of the bus at the two stops.
#include <gtest/gtest.h>

#include "engine/ai/NavMeshAgentDouble.h"
#include "engine/media/Texture2D.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UI.h"
#include "game/menu/tutorial/ControlType.h"
#include "game/menu/tutorial/ControllerTutorial.h"
#include "game/menu/tutorial/TutorialCheckpoint.h"
#include "game/menu/tutorial/TutorialCheckpointManager.h"
#include "game/menu/tutorial/TutorialPassengerHandler.h"
#include "game/menu/tutorial/TutorialStepsController.h"
#include "packages/vehicle/VehicleDouble.h"
#include "packages/vehicle/VehicleManager.h"
#include "tests/support/EngineTest.h"

namespace citybus::test {
namespace {

using namespace engine;
using namespace game;

GameObject* Ui(const std::string& name, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<RectTransform>();
    return go;
}

class TutorialCourseTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameObject* hubGo = GameObject::Create("Hub");
        hub = hubGo->AddComponent<ControllerTutorial>();
        GameObject* busGo = GameObject::Create("Bus");
        busGo->layer = 8;
        busGo->AddComponent<Rigidbody>()->isKinematic = true;
        GameObject* body = GameObject::Create("Body", busGo->transform());
        body->tag = "BusBody";
        body->layer = 8;
        busBody = body->AddComponent<BoxCollider>();
        bus = busGo->AddComponent<vehicle::VehicleDouble>();
        hub->carBus = bus;

        GameObject* controlsGo = Ui("Controls");
        hub->controlParent = controlsGo->transform();
        GameObject* stepsGo = Ui("Steps");
        steps = stepsGo->AddComponent<TutorialStepsController>();
        hub->tutorialStepsController = steps;
        steps->objectiveText = Ui("Objective")->AddComponent<Text>();
        steps->objectiveList = {"engine off", "engine on", "to pickup", "at pickup", "to drop", "at drop"};
        steps->instructionParent = Ui("Instructions");
        steps->carCanvas = Ui("Car");
        steps->carCanvas->SetActive(false);
        steps->trainingCompleteMessage = Ui("Complete");
        steps->trainingCompleteMessage->SetActive(false);
        for (const char* name : {"Engine", "Gas", "Brake", "Wheel", "Left", "Right", "Handbrake"}) {
            GameObject* item = Ui(name, controlsGo->transform());
            GameObject* overlay = Ui(std::string("Hint") + name, steps->instructionParent->transform());
            overlay->SetActive(false);
            auto* glow = Ui("Glow", item->transform())->AddComponent<Image>();
            glow->set_enabled(false);
            steps->stepList.push_back({item->transform(), glow, overlay});
        }
        steps->steeringWheel = FindChild(controlsGo, "Wheel");
        steps->leftArrow = FindChild(controlsGo, "Left");
        steps->rightArrow = FindChild(controlsGo, "Right");
        steps->steeringWheelIndex = 3;
        steps->leftArrowIndex = 4;
        steps->rightArrowIndex = 4;

        GameObject* courseGo = GameObject::Create("Course");
        course = courseGo->AddComponent<TutorialCheckpointManager>();
        hub->checkpointManager = course;
        for (int i = 0; i < 4; ++i) {
            GameObject* v = GameObject::Create("Checkpoint" + std::to_string(i));
            v->transform()->set_position({0, 0, 100.f * static_cast<float>(i + 1)});
            auto* box = v->AddComponent<BoxCollider>();
            box->isTrigger = true;
            auto* c = v->AddComponent<TutorialCheckpoint>();
            c->isPickupDrop = i >= 2;
            c->isPickup = i == 2;
            course->checkpoints.push_back(c);
        }
        door = Ui("Door")->AddComponent<Toggle>();
        door->interactable = false;
        passenger = busGo->AddComponent<TutorialPassengerHandler>();
        passenger->doorOpenToggle = door;
        Ref<TutorialPassengerHandler> p = passenger;
        door->onValueChanged.AddPersistentListener([p](bool) {
            if (p) p->Btn();
        });
        course->passengerHandler = passenger;
        GameObject* walker = GameObject::Create("Passenger");
        walker->transform()->set_position({6, 0, 300});
        passenger->nav = walker->AddComponent<NavMeshAgentDouble>();
        passenger->nav->speed = 1.4f;
        auto point = [&](const char* name, Vector3 local, Transform* parent) {
            GameObject* go = GameObject::Create(name, parent);
            go->transform()->set_localPosition(local);
            return go->transform();
        };
        passenger->busDoorPos = point("DoorPoint", {1.6f, 0, 4.5f}, busGo->transform());
        passenger->busInsidePos = point("InsidePoint", {0, 0.9f, 3}, busGo->transform());
        passenger->dropPoint = point("DropPoint", {7, 0, 402}, nullptr);
        MainLoop::RunFor(0.1);
    }

    // Through the hints, as the player's taps on the overlay would go.
    void FinishHints() {
        steps->SetControl();
        while (!steps->hintShowDone) steps->ShowNextStep();
        MainLoop::RunFor(0.1);
    }
    void Enter(int checkpoint) { course->checkpoints[static_cast<size_t>(checkpoint)]->OnTriggerEnter(busBody); }
    void Leave(int checkpoint) { course->checkpoints[static_cast<size_t>(checkpoint)]->OnTriggerExit(busBody); }
    void OpenDoor() { door->set_isOn(true); }
    void CloseDoor() { door->set_isOn(false); }
    bool Shown(int checkpoint) { return course->checkpoints[static_cast<size_t>(checkpoint)]->gameObject()->activeSelf(); }
    std::string Line() { return steps->objectiveText->text; }
    // Bus at the pickup stop with the passenger waiting.
    void ToPickup() {
        FinishHints();
        steps->BtnStartEngine();
        bus->transform()->set_position({0, 0, 300});
        Enter(0);
        Enter(1);
        Enter(2);
    }

    ControllerTutorial* hub = nullptr;
    vehicle::VehicleDouble* bus = nullptr;
    BoxCollider* busBody = nullptr;
    TutorialStepsController* steps = nullptr;
    TutorialCheckpointManager* course = nullptr;
    TutorialPassengerHandler* passenger = nullptr;
    Toggle* door = nullptr;
};

TEST_F(TutorialCourseTest, EachControlTypeKeepsTheHintsOfItsOwnControls) {
    struct Case {
        TypeOfControl type;
        std::vector<std::string> hints;
        bool wheel, arrows;
    } cases[] = {
        {TypeOfControl::ButtonMode, {"Engine", "Gas", "Brake", "Left", "Right", "Handbrake"}, false, true},
        {TypeOfControl::TiltMode, {"Engine", "Gas", "Brake", "Handbrake"}, false, false},
        {TypeOfControl::SteeringMode, {"Engine", "Gas", "Brake", "Wheel", "Handbrake"}, true, false},
    };
    const auto all = steps->stepList;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        steps->stepList = all;
        hub->typeOfControl = c.type;
        steps->SetControl();
        std::vector<std::string> left;
        for (const auto& s : steps->stepList) left.push_back(s.itemUI->gameObject()->name);
        EXPECT_EQ(left, c.hints);
        EXPECT_EQ(steps->steeringWheel->activeSelf(), c.wheel);
        EXPECT_EQ(steps->leftArrow->activeSelf(), c.arrows);
        EXPECT_EQ(steps->rightArrow->activeSelf(), c.arrows);
    }
}

TEST_F(TutorialCourseTest, TheChooserStoresTheControlTypeAndSetsThePackagesMode) {
    GameObject* chooserGo = Ui("Chooser");
    GameObject* row = Ui("Types", chooserGo->transform());
    for (const char* n : {"Buttons", "Tilt", "Wheel"}) Ui(n, row->transform())->AddComponent<Image>();
    auto* chooser = chooserGo->AddComponent<ControlType>();
    auto pixel = std::make_shared<Texture2D>(1, 1);
    chooser->selectedTypeSprite = Sprite::Create(pixel, Rect(0, 0, 1, 1), Vector2(0.5f, 0.5f));
    chooser->defaultSprite = Sprite::Create(pixel, Rect(0, 0, 1, 1), Vector2(0.5f, 0.5f));
    chooser->nextBtn = Ui("Next")->AddComponent<Button>();
    chooser->nextBtn->interactable = false;
    hub->chooseControlType = chooser;
    MainLoop::RunFor(0.1);
    EXPECT_EQ(chooser->lastSelected, 0);  // type 0 chosen at the start
    EXPECT_TRUE(chooser->nextBtn->interactable);
    chooser->ButtonChooseType(2);
    EXPECT_EQ(PlayerPrefs::GetInt("_ctrl", -1), 2);
    EXPECT_EQ(vehicle::VehicleManager::mobileController, vehicle::MobileController::SteeringWheel);
    EXPECT_EQ(hub->typeOfControl, TypeOfControl::SteeringMode);
    auto image = [&](int i) { return row->transform()->children()[static_cast<size_t>(i)]->gameObject()->GetComponent<Image>(); };
    EXPECT_EQ(image(2)->sprite, chooser->selectedTypeSprite);
    EXPECT_EQ(image(0)->sprite, chooser->defaultSprite);
    chooser->ButtonChooseType(1);
    EXPECT_EQ(PlayerPrefs::GetInt("_ctrl", -1), 1);
    EXPECT_EQ(image(2)->sprite, chooser->defaultSprite);
}

TEST_F(TutorialCourseTest, HintsLiftOneControlAtATimeAndTheLineWaitsForThem) {
    GameObject* controls = hub->controlParent->gameObject();
    steps->SetControl();
    steps->ShowNextStep();
    EXPECT_EQ(steps->stepList[0].itemUI->parent(), steps->stepList[0].tutorialParent->transform());
    EXPECT_TRUE(steps->stepList[0].highlightImage->enabled());
    steps->ShowNextStep();
    EXPECT_EQ(steps->stepList[0].itemUI->parent(), controls->transform());
    EXPECT_FALSE(steps->stepList[0].tutorialParent->activeSelf());
    EXPECT_TRUE(steps->stepList[1].tutorialParent->activeSelf());
    // Neither the engine button nor a checkpoint changes the line before the hints are done.
    steps->BtnStartEngine();
    steps->ShowObjective(3);
    EXPECT_EQ(Line(), "");
    EXPECT_FALSE(steps->isEngineOn);
    while (!steps->hintShowDone) steps->ShowNextStep();
    for (const auto& s : steps->stepList) EXPECT_EQ(s.itemUI->parent(), controls->transform());
    EXPECT_FALSE(steps->instructionParent->activeSelf());
    EXPECT_TRUE(steps->carCanvas->activeSelf());
    EXPECT_EQ(Line(), "engine off");
    EXPECT_TRUE(Shown(0));
    steps->BtnStartEngine();
    EXPECT_EQ(Line(), "engine on");
}

TEST_F(TutorialCourseTest, TheDoorDoesNothingOutsideAStopOrWhenClosed) {
    FinishHints();
    door->interactable = true;  // even a usable switch
    OpenDoor();
    MainLoop::RunFor(2.0);
    EXPECT_FALSE(passenger->walking());
    EXPECT_TRUE(passenger->isPickup);
    CloseDoor();
    ToPickup();
    EXPECT_EQ(Line(), "at pickup");
    EXPECT_TRUE(door->interactable);
    // Leaving the stop locks the switch again until the bus is back.
    Leave(2);
    EXPECT_FALSE(door->interactable);
    EXPECT_EQ(Line(), "to pickup");
    door->interactable = true;
    OpenDoor();
    MainLoop::RunFor(2.0);
    EXPECT_FALSE(passenger->walking());
}

TEST_F(TutorialCourseTest, ReopeningTheDoorAtTheStopStartsNoSecondWalk) {
    ToPickup();
    OpenDoor();
    EXPECT_TRUE(passenger->walking());
    EXPECT_FALSE(steps->isEngineOn);  // boarding presses the engine button once more
    // The bus leaves the stop and comes back while the passenger still walks; the door is
    // closed and opened again.
    MainLoop::RunFor(0.5);
    Leave(2);
    Enter(2);
    CloseDoor();
    OpenDoor();
    EXPECT_FALSE(steps->isEngineOn);
    ASSERT_TRUE(MainLoop::RunUntil([&] { return !passenger->isPickup; }, 30));
    MainLoop::RunFor(5.0);
    // Aboard once: on to the drop stop, and the course is not over.
    EXPECT_FALSE(Shown(2));
    EXPECT_TRUE(Shown(3));
    EXPECT_EQ(course->currentCheckpointIndex, 4);
    EXPECT_EQ(Line(), "to drop");
    EXPECT_FALSE(steps->trainingCompleteMessage->activeSelf());
    EXPECT_FALSE(passenger->nav->gameObject()->activeSelf());
    EXPECT_EQ(passenger->nav->transform()->parent(), bus->transform());
}

TEST_F(TutorialCourseTest, TheTrainingCompletesThreeSecondsAfterThePassengerStartsOut) {
    ToPickup();
    OpenDoor();
    ASSERT_TRUE(MainLoop::RunUntil([&] { return !passenger->isPickup; }, 30));
    CloseDoor();
    bus->transform()->set_position({0, 0, 400});
    Enter(3);
    EXPECT_EQ(Line(), "at drop");
    bus->StartEngine();
    bus->canControl = true;
    OpenDoor();
    EXPECT_TRUE(passenger->walking());
    MainLoop::RunFor(2.8);
    EXPECT_FALSE(steps->trainingCompleteMessage->activeSelf());
    // Opening the door again while the passenger walks out does not bring the end sooner.
    CloseDoor();
    OpenDoor();
    MainLoop::RunFor(0.4);
    EXPECT_TRUE(steps->trainingCompleteMessage->activeSelf());
    EXPECT_TRUE(passenger->walking()) << "still on the way to the drop point";
    EXPECT_FALSE(bus->engineRunning());
    EXPECT_FALSE(bus->canControl);
    ASSERT_TRUE(MainLoop::RunUntil([&] { return !passenger->walking(); }, 30));
    EXPECT_LT(Vector3::Distance(passenger->nav->transform()->position(), passenger->dropPoint->position()), 0.1f);
    EXPECT_EQ(passenger->nav->transform()->parent(), nullptr);
}

}  // namespace
}  // namespace citybus::test
