/*
 * Turns a screen size into one UI scale factor, either the constant one or one derived from the
 * ratios of screen to reference size. Settings that fail their check give 1 and a warning.
 */
#include "engine/ui/canvas/CanvasScaler.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace tilehost::engine {

float CanvasScaler::ComputeScaleFactor(int screenWidth, int screenHeight) const
{
    auto refuse = [this](const char* field) {
        LogWarning("CanvasScaler '" + Name() + "': " + field + " is out of range; scale 1 is used");
        return 1.0f;
    };
    if (uiScaleMode == ScaleMode::ConstantPixelSize)
        return scaleFactor > 0 && std::isfinite(scaleFactor) ? scaleFactor : refuse("scaleFactor");
    // Written as !(x > 0) so that NaN is refused along with zero and negatives; infinity needs the
    // second test.
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0) ||
        !std::isfinite(referenceResolution.x) || !std::isfinite(referenceResolution.y))
        return refuse("referenceResolution");
    const float w = static_cast<float>(screenWidth) / referenceResolution.x;
    const float h = static_cast<float>(screenHeight) / referenceResolution.y;
    switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
        // For 1600x600 against 800x600, w is 2 and h is 1: Expand gives 1, Shrink 2.
        return std::min(w, h);
    case ScreenMatchMode::Shrink:
        return std::max(w, h);
    case ScreenMatchMode::MatchWidthOrHeight:
        break;
    }
    if (!std::isfinite(matchWidthOrHeight)) return refuse("matchWidthOrHeight");
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // With the same ratios and match 0.5 this gives 2^0.5, about 1.41, not the plain average 1.5.
    return std::exp2(std::lerp(std::log2(w), std::log2(h), match));
}

} // namespace tilehost::engine
