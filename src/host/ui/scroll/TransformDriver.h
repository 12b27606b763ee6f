#pragma once
// A component that re-applies a layout to its own rect: when it is enabled (at the end of that
// frame) and whenever the rect changes size. It owns the rect's properties while enabled.
// ScrollListDriver sizes a scroll list's content rect to the list's ContentSize.
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/scene/RectTransform.h"

namespace tilehost::host {

class ScrollList;

class TransformDriver : public engine::Behaviour, public engine::IRectDimensionsListener {
  public:
    engine::RectTransform& rectTransform();
    // Runs OnChange once, unless it is already running (its own size changes end here).
    void StartChange();

  protected:
    virtual void OnChange() {}

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;

  private:
    bool isChanging = false;
    engine::RectTransform* m_Rect = nullptr;
};

class ScrollListDriver : public TransformDriver {
  public:
    // Anchors stretched, scale one, pivot at the list's start and the size of its ContentSize.
    void OnChange() override;

  private:
    engine::Handle<ScrollList> scrollList;
};

} // namespace tilehost::host
