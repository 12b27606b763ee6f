#pragma once
// Sets its root canvas's scale factor from the screen size: a constant factor, or "scale with
// screen size" against a reference resolution, matching the width, the height or a blend of
// the two (in log space), or expanding / shrinking to fit.
#include "engine/core/Vector.h"
#include "engine/scene/Behaviour.h"

namespace tilehost::engine {

class CanvasScaler : public Behaviour {
  public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0; // 0 width, 1 height
    float referencePixelsPerUnit = 100;

    // The factor for a screen of that size; bad settings (a reference size of 0, NaN) fall
    // back to 1 with a warning naming the field.
    float ComputeScaleFactor(int screenWidth, int screenHeight) const;
};

} // namespace tilehost::engine
