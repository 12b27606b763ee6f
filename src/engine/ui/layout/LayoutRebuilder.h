#pragma once
// Lays out UI hierarchies. A mark at a rect finds its layout root (the highest ancestor reached
// through parents that carry an enabled layout group) and queues it; the frame's layout phase
// rebuilds each queued root in four passes: horizontal sizes bottom-up, horizontal placement
// top-down, then the same vertically. A root is rebuilt at most once per frame: marks that reach
// a root already rebuilt this frame (the layout's own changes) are dropped.
//
// DrivenRectTracker records which rect fields a layout component drives, so that the rect knows
// its owner; Clear() hands them back.
#include "engine/scene/Handle.h"
#include "engine/scene/RectTransform.h"

#include <vector>

namespace tilehost::engine {

class LayoutRebuilder {
  public:
    // Installs the rebuilder as the canvas update registry's layout hooks (the UI does it).
    static void Install();
    static void MarkLayoutForRebuild(RectTransform& rect);
    // Lays `root` out now (all four passes).
    static void ForceRebuildLayoutImmediate(RectTransform& root);
};

class DrivenRectTracker {
  public:
    DrivenRectTracker() = default;
    DrivenRectTracker(const DrivenRectTracker&) = delete;
    DrivenRectTracker& operator=(const DrivenRectTracker&) = delete;
    ~DrivenRectTracker() { Clear(); }

    void Add(Object* driver, RectTransform& rect, DrivenProperties properties);
    void Clear();

  private:
    std::vector<std::pair<Handle<RectTransform>, Handle<Object>>> m_driven;
};

} // namespace tilehost::engine
