/*
 * Turns change marks into queued layout roots and runs the layout passes over a root's subtree.
 * Calculate and Control walk the active objects and apply the call they are handed to the enabled
 * components, so the same two walkers serve both axes. The canvas registry reaches this code
 * through two hooks: one marks a rect, the other notes a root as rebuilt and then lays it out.
 * g_rebuilt links the two, so that a mark raised by the layout itself can be recognised and
 * dropped.
 */
#include "engine/ui/layout/LayoutRebuilder.h"

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/canvas/CanvasUpdateRegistry.h"
#include "engine/ui/layout/LayoutInterfaces.h"

#include <algorithm>

namespace tilehost::engine {

namespace {
// A component that is not a Behaviour has no enabled state and counts as enabled; ForEachEnabled
// follows the same rule.
template <class I> bool HasEnabled(const GameObject& go)
{
    for (int i = 0; i < go.ComponentCount(); ++i) {
        Component* c = go.ComponentAt(i);
        if (dynamic_cast<I*>(c) == nullptr) continue;
        auto* b = dynamic_cast<Behaviour*>(c);
        if (b == nullptr || b->IsActiveAndEnabled()) return true;
    }
    return false;
}

template <class I, class F> void ForEachEnabled(const GameObject& go, F&& f)
{
    for (int i = 0; i < go.ComponentCount(); ++i) {
        Component* c = go.ComponentAt(i);
        auto* item = dynamic_cast<I*>(c);
        if (item == nullptr) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->IsActiveAndEnabled()) continue;
        f(*item);
    }
}

// Children first: a parent's sizes come from its children's.
template <class F> void Calculate(RectTransform& rect, const F& action)
{
    GameObject& go = rect.GetGameObject();
    if (!go.ActiveInHierarchy()) return;
    // An object with neither an enabled element nor an enabled group ends the descent, so elements
    // below it are not calculated.
    if (!HasEnabled<ILayoutElement>(go) && !HasEnabled<ILayoutGroup>(go)) return;
    for (Transform* child : rect.Children())
        if (auto* r = dynamic_cast<RectTransform*>(child)) Calculate(*r, action);
    ForEachEnabled<ILayoutElement>(go, action);
}

// Parents first: children are placed inside their parent's final rect. Self controllers (size
// fitters) before groups, so a group sees its own size.
template <class F> void Control(RectTransform& rect, const F& action)
{
    GameObject& go = rect.GetGameObject();
    if (!go.ActiveInHierarchy() || !HasEnabled<ILayoutController>(go)) return;
    ForEachEnabled<ILayoutSelfController>(go, action);
    // A self controller is an ILayoutController too; without the filter it would run twice.
    ForEachEnabled<ILayoutController>(go, [&](ILayoutController& c) {
        if (dynamic_cast<ILayoutSelfController*>(&c) == nullptr) action(c);
    });
    for (Transform* child : rect.Children())
        if (auto* r = dynamic_cast<RectTransform*>(child)) Control(*r, action);
}

// Roots rebuilt during the running update; their own changes do not queue them again.
std::vector<Handle<RectTransform>> g_rebuilt;
// The update count that g_rebuilt belongs to; under another count the list is stale.
std::uint64_t g_rebuiltUpdate = 0;

void NoteRebuilt(RectTransform& root)
{
    if (g_rebuiltUpdate != CanvasUpdateRegistry::UpdateCount()) {
        g_rebuilt.clear();
        g_rebuiltUpdate = CanvasUpdateRegistry::UpdateCount();
    }
    g_rebuilt.emplace_back(&root);
}
} // namespace

void LayoutRebuilder::Install()
{
    CanvasUpdateRegistry::SetLayoutHooks([](RectTransform& rect) { MarkLayoutForRebuild(rect); },
                                         [](RectTransform& root) {
                                             // Noted before the rebuild, because the marks to be
                                             // dropped are raised while it runs.
                                             NoteRebuilt(root);
                                             ForceRebuildLayoutImmediate(root);
                                         });
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform& rect)
{
    if (rect.IsDestroyed() || !rect.GetGameObject().ActiveInHierarchy()) return;
    RectTransform* root = &rect;
    // The climb stops at the first parent without an enabled group, even if a group sits further
    // up.
    while (auto* parent = dynamic_cast<RectTransform*>(root->Parent())) {
        if (!HasEnabled<ILayoutGroup>(parent->GetGameObject())) break;
        root = parent;
    }
    // Control would return at once for such a root, so queueing it would set no rect.
    if (root == &rect && !HasEnabled<ILayoutController>(rect.GetGameObject())) return;
    // The list is cleared only when the next root is noted, so the counts must match before it is
    // searched.
    if (CanvasUpdateRegistry::IsRebuildingLayout() &&
        g_rebuiltUpdate == CanvasUpdateRegistry::UpdateCount() &&
        std::any_of(g_rebuilt.begin(), g_rebuilt.end(), [root](const auto& h) { return h.Get() == root; }))
        return;
    CanvasUpdateRegistry::QueueLayoutRoot(*root);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root)
{
    Calculate(root, [](ILayoutElement& e) { e.CalculateLayoutInputHorizontal(); });
    Control(root, [](ILayoutController& c) { c.SetLayoutHorizontal(); });
    // Text::PreferredHeight wraps at the rect's current width, so widths must be set by now.
    Calculate(root, [](ILayoutElement& e) { e.CalculateLayoutInputVertical(); });
    Control(root, [](ILayoutController& c) { c.SetLayoutVertical(); });
}

void DrivenRectTracker::Add(Object* driver, RectTransform& rect, DrivenProperties properties)
{
    // Flags add up while the same driver owns the rect; another driver's flags replace them.
    rect.SetDriven(driver, rect.Driver() == driver ? rect.Driven() | properties : properties);
    for (auto& [r, d] : m_driven)
        if (r.Get() == &rect) return;
    m_driven.emplace_back(&rect, driver);
}

void DrivenRectTracker::Clear()
{
    // A rect that is gone, or that another driver has taken over since, is left alone.
    for (auto& [r, d] : m_driven)
        if (RectTransform* rect = r.Get(); rect && rect->Driver() == d.Get())
            rect->SetDriven(nullptr, DrivenProperties::None);
    m_driven.clear();
}

} // namespace tilehost::engine
