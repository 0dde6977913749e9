#pragma once
// The stored layout of the driving controls, "ButtonPosData.json" in the persistent data folder:
// {"posList":[{"x":..,"y":..},...]}, one anchored position per control in the controls' order.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Json.h"
#include "engine/ui/RectTransform.h"

namespace game {

struct Vector2Warpper {
    float x = 0.f, y = 0.f;
    engine::Vector2 ToVector2() const { return {x, y}; }
};
CITYBUS_JSON_FIELDS(Vector2Warpper, x, y)

struct ButtonLayoutData {
    std::vector<Vector2Warpper> posList;
    void SetDataToList(const std::vector<engine::Vector2>& list);
    std::vector<engine::Vector2> GetListOfData() const;
};
CITYBUS_JSON_FIELDS(ButtonLayoutData, posList)

struct ButtonLayoutFile {
    enum class Read { Missing, Damaged, Ok };

    static std::string Path();
    // Damaged: not this format (not JSON, no list, an entry without two finite numbers).
    static Read Load(std::vector<engine::Vector2>& out);
    static bool Save(const std::vector<engine::Vector2>& list);
    static bool Delete();
    // Whether a control placed at `anchored` keeps its pivot inside its parent's rectangle.
    static bool Fits(const engine::RectTransform* control, engine::Vector2 anchored);
};

}  // namespace game
