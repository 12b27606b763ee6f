/*
 * Keeps a process-wide list of enabled raycasters and finds the graphics of a canvas that lie
 * under a pointer. Enabling and disabling a raycaster adds it to and removes it from the list.
 * EventSystem asks All for those of its world, lets each append its hits to one shared list, and
 * then sorts and numbers them.
 */
#include "engine/ui/events/GraphicRaycaster.h"

#include "engine/scene/World.h"
#include "engine/ui/canvas/Canvas.h"
#include "engine/ui/canvas/Graphic.h"

#include <algorithm>

namespace tilehost::engine {

namespace {
std::vector<Handle<BaseRaycaster>> g_raycasters;
}

std::vector<BaseRaycaster*> BaseRaycaster::All(const World& world)
{
    // Null handles must go first, because the loop dereferences each one.
    std::erase_if(g_raycasters, [](const auto& h) { return h.IsNull(); });
    std::vector<BaseRaycaster*> out;
    for (const auto& h : g_raycasters)
        if (&h->GetWorld() == &world && h->IsActiveAndEnabled()) out.push_back(h.Get());
    return out;
}

void BaseRaycaster::OnEnable()
{
    g_raycasters.emplace_back(this);
}

void BaseRaycaster::OnDisable()
{
    std::erase_if(g_raycasters, [this](const auto& h) { return h.Get() == this || h.IsNull(); });
}

void GraphicRaycaster::Awake()
{
    RequireRectTransform(*this);
}

int GraphicRaycaster::SortOrderPriority() const
{
    auto* canvas = GetGameObject().GetComponent<Canvas>();
    return canvas ? canvas->RootCanvas().sortingOrder : 0;
}

void GraphicRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& results)
{
    auto* canvas = GetGameObject().GetComponent<Canvas>();
    if (canvas == nullptr || !canvas->IsActiveAndEnabled()) return;
    const auto& entries = canvas->Ordered();
    // A nested canvas reports the order of its root, so hits under the same root are ranked by
    // depth.
    const int order = canvas->RootCanvas().sortingOrder;
    // Walks the entries backwards. The sort in EventSystem is stable, so of two hits in this
    // canvas with equal depth the later entry stays in front.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!g->raycastTarget || !it->blocksRaycasts || !g->IsActiveAndEnabled()) continue;
        if (!g->Raycast(data.position)) continue;
        RaycastResult hit;
        hit.gameObject = &g->GetGameObject();
        hit.module = this;
        hit.depth = g->Depth();
        hit.sortingOrder = order;
        hit.screenPosition = data.position;
        results.push_back(hit);
    }
}

} // namespace tilehost::engine
