#pragma once
// What the UI rebuilds once per frame, before drawing: the layouts and the graphic meshes that
// were marked dirty since the last frame, and the draw order when the UI hierarchy changed.
// Marks are cheap and idempotent; the work happens in PerformUpdate (the frame's layout phase).
// Main thread only.
#include "engine/scene/Handle.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tilehost::engine {

class Graphic;
class RectTransform;

class CanvasUpdateRegistry {
  public:
    // How a marked rect becomes a layout rebuild (installed by the layout system): `mark` finds
    // the layout root of a rect and queues it; `rebuild` lays one queued root out.
    using LayoutHook = std::function<void(RectTransform&)>;
    static void SetLayoutHooks(LayoutHook mark, LayoutHook rebuild);

    // A layout change at `rect` (a layout element or group changed there).
    static void MarkLayoutForRebuild(RectTransform& rect);
    // Queues a layout root; rebuilt in the next PerformUpdate (or the next pass of the running one).
    static void QueueLayoutRoot(RectTransform& root);
    static void RegisterGraphicForRebuild(Graphic& graphic);

    // Layouts (in passes, until none is marked again, at most kMaxLayoutPasses), then meshes.
    static void PerformUpdate();
    static constexpr int kMaxLayoutPasses = 8;
    static bool IsRebuildingLayout() { return s_rebuildingLayout; }
    // Counts PerformUpdate calls (so that per-update bookkeeping knows when a new one began).
    static std::uint64_t UpdateCount() { return s_updateCount; }

    // Changes whenever the draw order may have changed (objects moved, activated, graphics or
    // masks enabled); canvases rebuild their cached order when it does.
    static std::uint64_t HierarchyVersion() { return s_hierarchyVersion; }
    static void BumpHierarchy() { ++s_hierarchyVersion; }

  private:
    static void RunLayoutPasses();

    static inline LayoutHook s_markLayout;
    static inline LayoutHook s_rebuildLayout;
    static inline std::vector<Handle<RectTransform>> s_layoutQueue;
    static inline std::vector<Handle<Graphic>> s_graphicQueue;
    static inline bool s_rebuildingLayout = false;
    static inline std::uint64_t s_updateCount = 0;
    static inline std::uint64_t s_hierarchyVersion = 1;
};

} // namespace tilehost::engine
