#pragma once
// The tutorial's hints, one highlighted driving control at a time, and the objective line that
// tells the player what to do next on the course.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace vehicle {
class SteeringWheel;
}

namespace game {

class TutorialStepsController : public engine::MonoBehaviour {
public:
    // One hint: the control it shows, its highlight, and the overlay it is lifted onto.
    struct EachStepClass {
        engine::Ref<engine::Transform> itemUI;
        engine::Ref<engine::Image> highlightImage;
        engine::Ref<engine::GameObject> tutorialParent;
    };

    engine::Ref<vehicle::SteeringWheel> steeringWheelController;
    engine::Ref<engine::GameObject> trainingCompleteMessage;
    engine::Ref<engine::GameObject> instructionParent;
    engine::Ref<engine::GameObject> steeringWheel, leftArrow, rightArrow;
    engine::Ref<engine::GameObject> carCanvas;
    engine::Ref<engine::Text> objectiveText;
    int steeringWheelIndex = 0, leftArrowIndex = 0, rightArrowIndex = 0;
    int currentObjective = 0;
    std::vector<std::string> objectiveList;
    std::vector<EachStepClass> stepList;
    int currentStep = 0;
    bool hintShowDone = false;
    bool isEngineOn = false;

    void SetControl();
    void ShowNextStep();
    void BtnStartEngine();
    void ShowObjective(int _currentObjective);
    void ShowTutorialCompletePage();
    void SetArrow();
    void SetTilt();
    void SetSteering();

private:
    void Lift(const EachStepClass& step);
    void Undo(const EachStepClass& step);
    void RemoveStep(int index);
    void ShowLine(int n);
    engine::Routine InitWheelNextFrame();
};

}  // namespace game
