#pragma once
// The input-script lines of a new player's first drive: the control type chosen, each hint
// tapped through, the course driven, and on to the licence card.
#include <string>
#include <vector>

namespace citybus::test {

// `type` is the chooser's button: "Buttons", "Tilt" or "SteeringWheel".
inline std::string TutorialDriveScript(const std::string& type = "Buttons") {
    std::vector<std::string> hints = {"Engine", "Gas", "Brake"};
    if (type == "Buttons") hints.insert(hints.end(), {"Left", "Right"});
    if (type == "SteeringWheel") hints.push_back("SteeringWheel");
    hints.push_back("Handbrake");
    std::string s = "until-tappable TutorialHints/ChooseControl/Types/" + type + "\ntap TutorialHints/ChooseControl/Types/" +
                    type + "\ntap TutorialHints/ChooseControl/Continue\n";
    for (const auto& h : hints) s += "tap TutorialHints/Instructions/Hint" + h + "\n";
    s += "drive-tutorial\nuntil-text \"Training complete!\"\ntap TutorialHints/TrainingComplete/Continue\n";
    return s;
}

}  // namespace citybus::test
