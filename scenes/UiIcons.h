#pragma once
// The screens' own pictures, drawn as vector shapes when first asked for and kept: the driving
// controls' icons, the plates under them and the parts of the dashboard's sliding switches.
// Every picture is white on transparent, so an image's colour paints it.
#include <memory>

#include "engine/Engine.h"
#include "engine/ui/UI.h"

namespace scenes::ui {

enum class IconShape { Gas, Brake, Handbrake, SteerLeft, SteerRight, SteeringWheel, Horn, HighBeam, Camera, Pause };

std::shared_ptr<engine::Sprite> Icon(IconShape shape);
// A plate with rounded corners for a control `width` by `height` units; a radius of half the
// height makes a pill (a switch's track).
std::shared_ptr<engine::Sprite> Plate(int width, int height, int radius);
// A switch's handle: a disc with a darker rim.
std::shared_ptr<engine::Sprite> Knob();

// Gives `control` its plate in `plateColor` and the icon, `side` units square, in its middle; a
// finger on the icon presses the control.
engine::Image* AddIcon(engine::GameObject* control, IconShape shape, float side, engine::Color plateColor);

}  // namespace scenes::ui
