#pragma once
// The "Tutorial" scene's hub: the control chooser, the hints, the course, the licence card and
// the tutorial bus, reached by the scene's other components through `self`.
#include "engine/Engine.h"

namespace vehicle {
class Vehicle;
}

namespace game {

class ControlType;
class TutorialStepsController;
class TutorialCheckpointManager;
class LicenseController;
class AvatarController;

// The same numbers as the vehicle package's mobile control modes and the preference "_ctrl".
enum class TypeOfControl { ButtonMode = 0, TiltMode = 1, SteeringMode = 2 };

class ControllerTutorial : public engine::MonoBehaviour {
public:
    static inline engine::Ref<ControllerTutorial> self;

    engine::Ref<ControlType> chooseControlType;  // its first child holds the type buttons in type order
    engine::Ref<engine::Transform> controlParent;
    engine::Ref<TutorialStepsController> tutorialStepsController;
    engine::Ref<TutorialCheckpointManager> checkpointManager;
    engine::Ref<LicenseController> licenseController;
    engine::Ref<AvatarController> avatarController;
    engine::Ref<vehicle::Vehicle> carBus;
    TypeOfControl typeOfControl = TypeOfControl::ButtonMode;

    void Awake() override;
    void Start() override;
};

}  // namespace game
