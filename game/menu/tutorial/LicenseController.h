#pragma once
// The driving-licence card of the "Tutorial" scene: an avatar, a user name and a nationality.
// Submitting checks the name (every time, in NFC), grants the starting items once, stores the
// new profile and statistics and shows the finished card.
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/menu/tutorial/FieldValidator.h"
#include "game/player/DefaultData.h"
#include "game/player/UserData.h"

namespace game {

class LicenseController : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Transform> licenceParent;
    engine::Ref<DefaultData> defaultData;
    engine::Ref<engine::Text> idTextL, nameTextL, dobTextL, nationalityTextL;
    engine::Ref<engine::Text> commonErrorText;
    engine::Ref<engine::Image> faceImage;
    engine::Ref<engine::Text> signatureText;
    engine::Ref<engine::GameObject> seal;
    engine::Ref<engine::InputField> nameInput;
    engine::Ref<engine::Dropdown> nationalityDropdown;
    engine::Ref<engine::GameObject> firstStep, lastStep;
    engine::Vector3 lastSteplicensePos;
    engine::Ref<FieldValidator> nameValidator, dobValidator, genderValidator;
    UserData user;
    int age = 0;

    static constexpr float kErrorSeconds = 2.f;

    void Awake() override;

    void SetName();
    void ValidateUsername();
    void SetGender();
    void SetDateOfBirth() {}
    void ShowLicense();
    void SubmitButton();
    void GotoMenu();

    // "ORVA " + day and month, a blank, hour and minute, a blank, second and a random 0-99.
    static std::string GenerateLicense();
    void CommonError(const std::string& message, float delay);
    static bool HasSpecialChars(const std::string& yourString);
    void StoreNewUserData(UserData tmpUser, std::function<void()> batchedWorks);

private:
    void Finish();
    bool submitting_ = false;  // a submit in flight: another tap does nothing
    bool granted_ = false;     // the starting items are granted once per card
    int errorGeneration_ = 0;
};

}  // namespace game
