#pragma once
// A component that decides whether a raycast at a screen point may hit the graphics on its
// object and below it (canvas groups, masks, and components such as a highlight mask's hole).
#include "engine/core/Vector.h"

namespace tilehost::engine {

class ICanvasRaycastFilter {
  public:
    virtual ~ICanvasRaycastFilter() = default;
    // `screenPoint` in pixels, origin at the bottom-left. Overlay canvases have no camera.
    virtual bool IsRaycastLocationValid(Vector2 screenPoint) const = 0;
};

} // namespace tilehost::engine
