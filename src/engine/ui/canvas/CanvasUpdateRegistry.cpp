/*
 * Collects dirty layout roots and graphics in two static queues and works them off in
 * PerformUpdate. Layout runs first and repeats until no root is queued, because it may resize
 * graphics and so mark their meshes; meshes then follow in a single sweep. The layout work itself
 * goes through two installed hooks, and without them marks and queued roots are dropped.
 */
#include "engine/ui/canvas/CanvasUpdateRegistry.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/canvas/Graphic.h"

#include <algorithm>

namespace tilehost::engine {

namespace {
int Depth(const Transform& t)
{
    int depth = 0;
    for (const Transform* p = t.Parent(); p != nullptr; p = p->Parent())
        ++depth;
    return depth;
}

// Compares the live objects, so a root marked many times between passes is still laid out once per
// pass.
void AddOnce(std::vector<Handle<RectTransform>>& queue, RectTransform& item)
{
    for (const auto& h : queue)
        if (h.Get() == &item) return;
    queue.emplace_back(&item);
}
} // namespace

void CanvasUpdateRegistry::SetLayoutHooks(LayoutHook mark, LayoutHook rebuild)
{
    s_markLayout = std::move(mark);
    s_rebuildLayout = std::move(rebuild);
}

void CanvasUpdateRegistry::MarkLayoutForRebuild(RectTransform& rect)
{
    if (s_markLayout) s_markLayout(rect);
}

void CanvasUpdateRegistry::QueueLayoutRoot(RectTransform& root)
{
    AddOnce(s_layoutQueue, root);
}

void CanvasUpdateRegistry::RegisterGraphicForRebuild(Graphic& graphic)
{
    s_graphicQueue.emplace_back(&graphic); // the graphic queues itself once until rebuilt
}

void CanvasUpdateRegistry::RunLayoutPasses()
{
    s_rebuildingLayout = true;
    int pass = 0;
    while (!s_layoutQueue.empty()) {
        // Trips at the start of a ninth pass, when the eighth still left roots queued. Dropping
        // them ends the loop for this frame.
        if (++pass > kMaxLayoutPasses) {
            std::string names;
            for (const auto& h : s_layoutQueue)
                if (h) names += (names.empty() ? "'" : ", '") + h->Name() + "'";
            LogWarning("UI layout did not settle after " + std::to_string(kMaxLayoutPasses) +
                       " passes (a size fitter under a layout that sizes it?); still dirty: " + names);
            s_layoutQueue.clear();
            break;
        }
        // Taken out of the static queue first, so roots queued by the rebuild hook land in the
        // next pass instead of changing the vector being iterated.
        auto queue = std::move(s_layoutQueue);
        s_layoutQueue.clear();
        // Must precede the sort, whose comparator dereferences every handle.
        std::erase_if(queue, [](const Handle<RectTransform>& h) { return h.IsNull(); });
        // Parents come before their descendants; roots of equal depth keep the order they were
        // queued in.
        std::stable_sort(queue.begin(), queue.end(),
                         [](const auto& a, const auto& b) { return Depth(*a.Get()) < Depth(*b.Get()); });
        for (const auto& h : queue) {
            RectTransform* root = h.Get();
            // Checked again here because an earlier rebuild in this pass may have destroyed or
            // deactivated this root.
            if (root == nullptr || !root->GetGameObject().ActiveInHierarchy() || !s_rebuildLayout) continue;
            // Caught per root so that one failing layout neither stops the others nor leaves
            // s_rebuildingLayout set.
            try {
                s_rebuildLayout(*root);
            } catch (const std::exception& e) {
                LogException(std::string("UI layout of '") + root->Name() + "': " + e.what());
            }
        }
    }
    s_rebuildingLayout = false;
}

void CanvasUpdateRegistry::PerformUpdate()
{
    ++s_updateCount;
    RunLayoutPasses();
    // A mesh rebuild never marks layouts; graphics marked again while rebuilding wait a frame.
    auto graphics = std::move(s_graphicQueue);
    s_graphicQueue.clear();
    for (const auto& h : graphics) {
        Graphic* graphic = h.Get();
        if (graphic == nullptr) continue;
        try {
            graphic->RebuildQueued();
        } catch (const std::exception& e) {
            LogException(std::string("UI mesh of '") + graphic->Name() + "': " + e.what());
        }
    }
}

} // namespace tilehost::engine
