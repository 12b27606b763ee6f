/*
 * Turns a canvas's transform tree into draw items. Collect walks the tree and fills two parallel
 * caches: entries in draw order, and clips that the entries refer to by index. Ordered rebuilds
 * both when a hierarchy counter has moved, while clip rects are worked out on demand and kept
 * until m_clipFrame goes up. AppendDrawItems joins these with each graphic's mesh, tint and
 * texture. A file-wide list of enabled canvases, shared by all worlds, is what RootCanvases
 * filters and sorts.
 */
#include "engine/ui/canvas/Canvas.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/World.h"
#include "engine/ui/canvas/CanvasGroup.h"
#include "engine/ui/canvas/CanvasUpdateRegistry.h"
#include "engine/ui/canvas/Graphic.h"
#include "engine/ui/canvas/Mask.h"

#include <algorithm>
#include <cmath>

namespace tilehost::engine {

namespace {
std::vector<Handle<Canvas>> g_canvases; // enabled ones

// Sibling indices from the root down: compares hierarchy order.
std::vector<int> HierarchyPath(const Transform& t)
{
    // The third child of the first root gives {0, 2}. Compared as vectors, a parent's path is a
    // prefix of its child's and so sorts before it.
    std::vector<int> path;
    for (const Transform* p = &t; p != nullptr; p = p->Parent())
        path.push_back(p->GetSiblingIndex());
    std::reverse(path.begin(), path.end());
    return path;
}

Rect Intersect(const Rect& a, const Rect& b)
{
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The upright bounds of the rect's world corners: masks clip to these, turned or not.
Rect WorldRect(const RectTransform& rect)
{
    Vector3 c[4];
    rect.GetWorldCorners(c);
    float x0 = c[0].x, x1 = x0, y0 = c[0].y, y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x), x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y), y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Looks at the component's own switch only, not at whether its object is active; Collect checks
// that separately.
template <class T> T* IfEnabled(Component* c)
{
    auto* t = dynamic_cast<T*>(c);
    return t && t->Enabled() ? t : nullptr;
}
} // namespace

void Canvas::SetScaleFactor(float factor)
{
    // Written as a negated >= so that NaN is refused too. The old factor stays in place, which
    // keeps FitToScreen's division valid.
    if (!(factor >= 0.0001f) || !std::isfinite(factor)) {
        LogWarning("Canvas '" + Name() + "': scaleFactor " + std::to_string(factor) +
                   " is refused (must be > 0)");
        return;
    }
    // UiSystem::Rebuild sets the factor every frame on scaled canvases; without this exit each
    // frame would dirty all their graphics.
    if (factor == m_scaleFactor) return;
    m_scaleFactor = factor;
    // Texts rasterise for the new scale; layouts follow their preferred sizes.
    for (const Entry& e : Ordered())
        e.graphic->SetAllDirty();
}

// Only ancestors are checked, and disabled canvases among them don't count, so disabling an outer
// canvas can make a nested one a root.
bool Canvas::IsRootCanvas() const
{
    for (Transform* t = GetTransform().Parent(); t != nullptr; t = t->Parent()) {
        GameObject& go = t->GetGameObject();
        for (int i = 0; i < go.ComponentCount(); ++i)
            if (IfEnabled<Canvas>(go.ComponentAt(i))) return false;
    }
    return true;
}

Canvas& Canvas::RootCanvas()
{
    Canvas* root = this;
    for (Transform* t = GetTransform().Parent(); t != nullptr; t = t->Parent()) {
        GameObject& go = t->GetGameObject();
        // No early exit: a canvas found higher up replaces the earlier one, so the topmost enabled
        // canvas wins.
        for (int i = 0; i < go.ComponentCount(); ++i)
            if (auto* c = IfEnabled<Canvas>(go.ComponentAt(i))) root = c;
    }
    return *root;
}

std::vector<Canvas*> Canvas::RootCanvases(const World& world)
{
    // Handles of destroyed canvases go first, because the loop below dereferences each one
    // unchecked.
    std::erase_if(g_canvases, [](const Handle<Canvas>& h) { return h.IsNull(); });
    std::vector<std::pair<std::vector<int>, Canvas*>> roots;
    for (const auto& h : g_canvases) {
        Canvas* c = h.Get();
        if (&c->GetWorld() != &world || !c->IsActiveAndEnabled() || !c->IsRootCanvas()) continue;
        roots.emplace_back(HierarchyPath(c->GetTransform()), c);
    }
    std::sort(roots.begin(), roots.end(), [](const auto& a, const auto& b) {
        if (a.second->sortingOrder != b.second->sortingOrder)
            return a.second->sortingOrder < b.second->sortingOrder;
        return a.first < b.first;
    });
    std::vector<Canvas*> result;
    for (auto& [path, c] : roots)
        result.push_back(c);
    return result;
}

void Canvas::Awake()
{
    // FitToScreen casts the transform to RectTransform without a check and relies on this.
    RequireRectTransform(*this);
}

void Canvas::OnEnable()
{
    g_canvases.emplace_back(this);
    CanvasUpdateRegistry::BumpHierarchy();
}

void Canvas::OnDisable()
{
    std::erase_if(g_canvases, [this](const Handle<Canvas>& h) { return h.Get() == this || h.IsNull(); });
    CanvasUpdateRegistry::BumpHierarchy();
}

// Visits parents before children, which is the draw order. Group alpha multiplies on the way down:
// 0.5 under 0.5 gives 0.25, unless the inner group ignores its parents and restarts at 0.5. Nested
// canvases get no special case, so their graphics land inline. An inactive object drops its whole
// subtree.
void Canvas::Collect(Transform& t, int clip, float alpha, bool blocks)
{
    GameObject& go = t.GetGameObject();
    if (!go.ActiveInHierarchy()) return;
    int childClip = clip;
    Graphic* graphic = nullptr;
    bool showGraphic = true;
    for (int i = 0; i < go.ComponentCount(); ++i) {
        Component* c = go.ComponentAt(i);
        if (auto* group = IfEnabled<CanvasGroup>(c)) {
            alpha = group->ignoreParentGroups ? group->GetAlpha() : alpha * group->GetAlpha();
            blocks = group->ignoreParentGroups ? group->blocksRaycasts : blocks && group->blocksRaycasts;
        } else if (auto* g = IfEnabled<Graphic>(c)) {
            graphic = g;
        } else if (auto* mask = IfEnabled<Mask>(c)) {
            showGraphic = mask->showMaskGraphic;
            // The new clip is handed to the children only; the object's own graphic keeps the
            // incoming `clip`. Frame 0 marks the rect as not yet computed, since Ordered raises
            // m_clipFrame above 0 after collecting.
            m_clips.push_back({&static_cast<RectTransform&>(t), childClip, {}, 0});
            childClip = static_cast<int>(m_clips.size()) - 1;
        } else if (IfEnabled<RectMask2D>(c)) {
            m_clips.push_back({&static_cast<RectTransform&>(t), childClip, {}, 0});
            childClip = static_cast<int>(m_clips.size()) - 1;
        }
    }
    if (graphic != nullptr) {
        auto* maskable = dynamic_cast<MaskableGraphic*>(graphic);
        // A graphic that opts out of masking escapes all the clips above it, not just the nearest.
        const int ownClip = maskable && !maskable->maskable ? -1 : clip;
        m_entries.push_back({graphic, ownClip, alpha, blocks, showGraphic});
    }
    for (Transform* child : t.Children())
        Collect(*child, childClip, alpha, blocks);
}

const std::vector<Canvas::Entry>& Canvas::Ordered()
{
    if (m_orderVersion != CanvasUpdateRegistry::HierarchyVersion() ||
        m_orderHierarchy != Transform::HierarchyChangeCount()) {
        // Cleared together, because the entries' clip numbers index m_clips. References and
        // indices from an earlier call are stale after this.
        m_entries.clear();
        m_clips.clear();
        Collect(GetTransform(), -1, 1.0f, true);
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            m_entries[i].graphic->SetDepth(static_cast<int>(i));
        m_orderVersion = CanvasUpdateRegistry::HierarchyVersion();
        m_orderHierarchy = Transform::HierarchyChangeCount();
        ++m_clipFrame;
    }
    return m_entries;
}

// Computes a clip at most once per m_clipFrame value. `index` must be a valid clip, not the -1 of
// an unclipped entry.
Rect Canvas::ClipRectOf(int index)
{
    Clip& clip = m_clips[static_cast<std::size_t>(index)];
    if (clip.frame != m_clipFrame) {
        clip.screen = WorldRect(*clip.rect);
        if (auto* mask = clip.rect->GetGameObject().GetComponent<RectMask2D>()) {
            // Padding is in the mask's local units, so it is scaled to pixels: with scale 2,
            // padding x = 10 and z = 5, a 100 wide rect moves right by 20 and shrinks to 70.
            const Vector3 s = clip.rect->LossyScale();
            clip.screen.x += mask->padding.x * s.x;
            clip.screen.y += mask->padding.y * s.y;
            clip.screen.width = std::max(0.0f, clip.screen.width - (mask->padding.x + mask->padding.z) * s.x);
            clip.screen.height =
                std::max(0.0f, clip.screen.height - (mask->padding.y + mask->padding.w) * s.y);
        }
        // Ends because Collect adds a parent clip before its children, so parent indices are
        // always smaller.
        if (clip.parent >= 0) clip.screen = Intersect(clip.screen, ClipRectOf(clip.parent));
        clip.frame = m_clipFrame;
    }
    return clip.screen;
}

void Canvas::FitToScreen(int width, int height)
{
    auto& rect = static_cast<RectTransform&>(GetTransform());
    const float s = m_scaleFactor;
    rect.SetDriven(this, DrivenProperties::All);
    rect.SetLocalScale({s, s, 1});
    rect.SetAnchorMin({0.5f, 0.5f});
    rect.SetAnchorMax({0.5f, 0.5f});
    rect.SetPivot({0.5f, 0.5f});
    // Size times scale covers the screen exactly: 1920x1080 at factor 2 becomes 960x540 units,
    // centred on pixel (960, 540).
    rect.SetSizeDelta({static_cast<float>(width) / s, static_cast<float>(height) / s});
    rect.SetAnchoredPosition({static_cast<float>(width) / 2, static_cast<float>(height) / 2});
}

void Canvas::AppendDrawItems(DrawList& list, int screenHeight)
{
    Ordered();
    // Layout can move masks without touching the hierarchy, so the cached clip rects are dropped
    // even when the order was kept.
    ++m_clipFrame;
    const float h = static_cast<float>(screenHeight);
    for (const Entry& e : m_entries) {
        if (!e.visible || !(e.alpha > 0)) continue;
        Graphic& g = *e.graphic;
        const UIMesh& mesh = g.Mesh();
        if (mesh.indices.empty()) continue;
        Color multiplier = g.Tint();
        multiplier.a *= e.alpha;
        if (!(multiplier.a > 0)) continue;
        std::optional<ClipRect> clip;
        if (e.clip >= 0) {
            const Rect r = ClipRectOf(e.clip);
            if (r.width <= 0 || r.height <= 0) continue;
            // Rounds outwards so that partly covered pixels stay in, and flips y to a top-left
            // origin. At height 600, a rect at (10.4, 100.5) sized 50x20 becomes x 10, y 479,
            // width 51, height 21.
            const int x0 = static_cast<int>(std::floor(r.x)), x1 = static_cast<int>(std::ceil(r.x + r.width));
            const int top = static_cast<int>(std::floor(h - (r.y + r.height)));
            const int bottom = static_cast<int>(std::ceil(h - r.y));
            clip = ClipRect{x0, top, x1 - x0, bottom - top};
        }
        Vector2 lo, hi;
        const auto& vertices = g.ScreenVertices(h, multiplier, lo, hi);
        // Left out when wholly outside its clip.
        if (clip &&
            (hi.x <= static_cast<float>(clip->x) || lo.x >= static_cast<float>(clip->x + clip->width) ||
             hi.y <= static_cast<float>(clip->y) || lo.y >= static_cast<float>(clip->y + clip->height)))
            continue;
        const BlendMode blend = g.GetMaterial()->blend;
        const auto submeshes = g.Submeshes();
        if (submeshes.empty()) {
            list.items.push_back({vertices, mesh.indices, g.MainTexture(), clip, blend});
            continue;
        }
        const std::span<const std::int32_t> indices(mesh.indices);
        for (const auto& part : submeshes) {
            const auto start = static_cast<std::size_t>(std::max(0, part.indexStart));
            if (start >= indices.size()) continue;
            // Cuts a part to the indices that exist: with 12 indices, start 6 and count 9 give 6.
            // The parts share one vertex set, clip and blend, and differ in index range and
            // texture.
            const auto count =
                std::min(static_cast<std::size_t>(std::max(0, part.indexCount)), indices.size() - start);
            list.items.push_back({vertices, indices.subspan(start, count), part.texture, clip, blend});
        }
    }
}

} // namespace tilehost::engine
