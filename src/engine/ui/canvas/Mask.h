#pragma once
// Clipping. `RectMask2D` clips the graphics below it to its rect (less padding), nested masks
// intersecting. `Mask` clips to the rect of its object as well: the renderer has clip rects but
// no stencil, so a Mask masks by its graphic's rectangle, not by the graphic's shape (a rounded
// or irregular mask sprite clips as its bounding rect); `showMaskGraphic` false hides the mask's
// own graphic. A turned mask clips to the upright bounds of its turned rect, while raycasts test
// the turned rect itself. Graphics that are not `maskable` ignore both. Raycasts outside a mask
// miss what it clips.
#include "engine/core/Vector.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/canvas/CanvasRaycastFilter.h"
#include "engine/ui/canvas/Graphic.h"

namespace tilehost::engine {

class RectMask2D : public Behaviour, public ICanvasRaycastFilter {
  public:
    // Inset from the rect's edges: x left, y bottom, z right, w top (reference units).
    struct Padding {
        float x = 0, y = 0, z = 0, w = 0;
    } padding;
    bool IsRaycastLocationValid(Vector2 screenPoint) const override;

  protected:
    void Awake() override { RequireRectTransform(*this); }
    void OnEnable() override;
    void OnDisable() override;
};

class Mask : public Behaviour, public ICanvasRaycastFilter {
  public:
    bool showMaskGraphic = true;
    bool GetShowMaskGraphic() const { return showMaskGraphic; }
    void SetShowMaskGraphic(bool show);
    bool IsRaycastLocationValid(Vector2 screenPoint) const override;

  protected:
    void Awake() override { RequireRectTransform(*this); }
    void OnEnable() override;
    void OnDisable() override;
};

// A graphic that masks clip (the base of images and texts).
class MaskableGraphic : public Graphic {
  public:
    bool maskable = true;
};

} // namespace tilehost::engine
