#pragma once
// Sizes its own rect to its layout's minimum or preferred size, per axis (a text that grows
// with its content, a list content that grows with its rows). Under a layout group that sizes
// the same axis the two would fight: the fitter is applied last and a warning names it once.
#include "engine/scene/Behaviour.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/layout/LayoutInterfaces.h"
#include "engine/ui/layout/LayoutRebuilder.h"

namespace tilehost::engine {

class ContentSizeFitter : public Behaviour, public ILayoutSelfController, public IRectDimensionsListener {
  public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    FitMode GetHorizontalFit() const { return m_horizontal; }
    void SetHorizontalFit(FitMode fit);
    FitMode GetVerticalFit() const { return m_vertical; }
    void SetVerticalFit(FitMode fit);

    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }
    void OnRectTransformDimensionsChange() override { SetDirty(); }

  protected:
    void Awake() override;
    void OnEnable() override { SetDirty(); }
    void OnDisable() override;

  private:
    void Fit(int axis);
    void SetDirty();

    FitMode m_horizontal = FitMode::Unconstrained;
    FitMode m_vertical = FitMode::Unconstrained;
    DrivenRectTracker m_tracker;
    bool m_warned = false;
};

} // namespace tilehost::engine
