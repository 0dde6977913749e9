#pragma once
// The garage: the bus stage with its camera, the category dashboard, the bus and accessory
// pages with their details panels, and the purchase popups.

namespace scenes {

inline constexpr const char* kGarageScene = "Garage";

void BuildGarageScene();

}  // namespace scenes
