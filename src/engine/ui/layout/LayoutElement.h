#pragma once
// Sizes set by hand for the layout: minimum, preferred and flexible width and height (negative:
// no opinion), at priority 1 over graphics and groups; or `ignoreLayout` to be left out.
#include "engine/scene/Behaviour.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/layout/LayoutInterfaces.h"

namespace tilehost::engine {

class LayoutElement : public Behaviour, public ILayoutElement, public ILayoutIgnorer {
  public:
    bool GetIgnoreLayout() const { return m_ignoreLayout; }
    void SetIgnoreLayout(bool ignore);
    bool IgnoreLayout() const override { return m_ignoreLayout; }

    float MinWidth() const override { return m_min.x; }
    float MinHeight() const override { return m_min.y; }
    float PreferredWidth() const override { return m_preferred.x; }
    float PreferredHeight() const override { return m_preferred.y; }
    float FlexibleWidth() const override { return m_flexible.x; }
    float FlexibleHeight() const override { return m_flexible.y; }
    int LayoutPriority() const override { return m_priority; }

    void SetMinWidth(float v) { Set(m_min.x, v); }
    void SetMinHeight(float v) { Set(m_min.y, v); }
    void SetPreferredWidth(float v) { Set(m_preferred.x, v); }
    void SetPreferredHeight(float v) { Set(m_preferred.y, v); }
    void SetFlexibleWidth(float v) { Set(m_flexible.x, v); }
    void SetFlexibleHeight(float v) { Set(m_flexible.y, v); }
    void SetLayoutPriority(int priority);

  protected:
    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }

  private:
    void Set(float& field, float value); // NaN refused with a warning
    void SetDirty();

    bool m_ignoreLayout = false;
    Vector2 m_min{-1, -1}, m_preferred{-1, -1}, m_flexible{-1, -1};
    int m_priority = 1;
};

} // namespace tilehost::engine
