#pragma once
// Sizes a root canvas for the screen: the layout is made for one reference resolution and the
// scaler scales it to the screen in use, so controls keep their place on a phone of any size.
// It sets the canvas's scaleFactor and the canvas object's scale when enabled and every frame.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Canvas;

class CanvasScaler : public MonoBehaviour {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.f;                  // ConstantPixelSize
    Vector2 referenceResolution{800, 600};    // ScaleWithScreenSize
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.f;           // 0 follows the width, 1 the height

    // The factor for the current screen size, without applying it.
    float ComputeScaleFactor() const;
    void Apply();

    void OnEnable() override { Apply(); }
    void Update() override { Apply(); }
    void OnDisable() override;
};

}  // namespace engine
