#pragma once
// A graphic that draws a sprite: stretched over the rect (simple, optionally keeping the
// sprite's aspect), nine-sliced by the sprite's border (corners kept, edges and centre
// stretched), tiled, or filled (a part of it, horizontally, vertically or radially, for progress
// bars and cool-downs). Without a sprite it draws its colour.
#include "engine/assets/Sprite.h"
#include "engine/ui/canvas/Mask.h"
#include "engine/ui/layout/LayoutInterfaces.h"

#include <memory>

namespace tilehost::engine {

class Image : public MaskableGraphic, public ILayoutElement {
  public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    // fillOrigin values: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial90 0
    // bottom-left, 1 top-left, 2 top-right, 3 bottom-right; Radial180 0 bottom, 1 left, 2 top,
    // 3 right; Radial360 0 bottom, 1 right, 2 top, 3 left.

    const std::shared_ptr<Sprite>& GetSprite() const { return m_sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    const std::shared_ptr<Sprite>& GetOverrideSprite() const { return m_override ? m_override : m_sprite; }
    void SetOverrideSprite(std::shared_ptr<Sprite> sprite);

    Type GetType() const { return m_type; }
    void SetType(Type type);
    bool GetPreserveAspect() const { return m_preserveAspect; }
    void SetPreserveAspect(bool preserve);
    bool GetFillCenter() const { return m_fillCenter; }
    void SetFillCenter(bool fill);
    FillMethod GetFillMethod() const { return m_fillMethod; }
    void SetFillMethod(FillMethod method);
    float GetFillAmount() const { return m_fillAmount; }
    void SetFillAmount(float amount); // clamped to 0..1; NaN refused with a warning
    bool GetFillClockwise() const { return m_fillClockwise; }
    void SetFillClockwise(bool clockwise);
    int GetFillOrigin() const { return m_fillOrigin; }
    void SetFillOrigin(int origin); // 0..3, others refused with a warning
    float GetPixelsPerUnitMultiplier() const { return m_ppuMultiplier; }
    void SetPixelsPerUnitMultiplier(float multiplier);

    // Sprite pixels per UI unit: the sprite's pixelsPerUnit over the canvas's reference.
    float PixelsPerUnit() const;
    bool HasBorder() const;
    // Sizes the rect to the sprite's pixel size (for a simple or filled image).
    void SetNativeSize();
    // Layout sizes: the sprite's size in UI units (its border for sliced and tiled minima).
    float PreferredWidth() const override;
    float PreferredHeight() const override;
    float MinWidth() const override;
    float MinHeight() const override;

    const Texture* MainTexture() const override;

  protected:
    void OnPopulateMesh(VertexHelper& vh) override;

  private:
    void Simple(VertexHelper& vh, const Rect& r) const;
    void Sliced(VertexHelper& vh, const Rect& r, bool centre) const;
    void Tiled(VertexHelper& vh, const Rect& r) const;
    void Filled(VertexHelper& vh, const Rect& r) const;
    Rect DrawingRect() const; // the rect, narrowed to the sprite's aspect when asked

    std::shared_ptr<Sprite> m_sprite;
    std::shared_ptr<Sprite> m_override;
    Type m_type = Type::Simple;
    bool m_preserveAspect = false;
    bool m_fillCenter = true;
    FillMethod m_fillMethod = FillMethod::Radial360;
    float m_fillAmount = 1;
    bool m_fillClockwise = true;
    int m_fillOrigin = 0;
    float m_ppuMultiplier = 1;
};

} // namespace tilehost::engine
