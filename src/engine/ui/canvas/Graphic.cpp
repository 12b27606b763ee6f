/*
 * Keeps a graphic's local mesh, its screen-space copy and its tint fades up to date with as little
 * work as possible. Setters raise dirty flags and queue the graphic once; the registry later calls
 * RebuildQueued, which fills the mesh and lets modifiers change it. ScreenVertices then converts
 * that mesh for drawing and reuses the result while its inputs stay equal. Tint and material
 * changes skip the mesh and only raise the shared draw-change counter. Raycast works from the
 * rect, not the mesh.
 */
#include "engine/ui/canvas/Graphic.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/canvas/Canvas.h"
#include "engine/ui/canvas/CanvasGroup.h"
#include "engine/ui/canvas/CanvasRaycastFilter.h"
#include "engine/ui/canvas/CanvasUpdateRegistry.h"

#include <algorithm>
#include <vector>

namespace tilehost::engine {

namespace {
// A running tint change. CrossFadeColor removes the graphic's earlier entry before adding one, so
// a graphic has at most one fade.
struct Fade {
    Handle<Graphic> graphic;
    Color from, to;
    float elapsed = 0, duration = 0;
    bool ignoreTimeScale = false;
};
std::vector<Fade> g_fades;

// One instance shared by all graphics without their own material, so changing it through
// GetMaterial affects all of them.
const std::shared_ptr<Material>& DefaultMaterial()
{
    static const auto material = std::make_shared<Material>();
    return material;
}
} // namespace

void Graphic::SetColor(Color color)
{
    // The colour is baked into the mesh vertices, so a real change costs a rebuild, unlike
    // SetTint.
    if (color == m_color) return;
    m_color = color;
    SetVerticesDirty();
}

std::shared_ptr<Material> Graphic::GetMaterial() const
{
    return m_material ? m_material : DefaultMaterial();
}

void Graphic::SetMaterial(std::shared_ptr<Material> material)
{
    m_material = std::move(material);
    SetMaterialDirty();
}

// The unchecked cast relies on Awake having replaced a plain transform through
// RequireRectTransform.
RectTransform& Graphic::GetRectTransform() const
{
    return static_cast<RectTransform&>(GetTransform());
}

Canvas* Graphic::GetCanvas() const
{
    for (Transform* t = &GetTransform(); t != nullptr; t = t->Parent()) {
        GameObject& go = t->GetGameObject();
        for (int i = 0; i < go.ComponentCount(); ++i)
            if (auto* canvas = dynamic_cast<Canvas*>(go.ComponentAt(i)); canvas && canvas->Enabled())
                return canvas;
    }
    return nullptr;
}

void Graphic::Queue()
{
    // An inactive graphic keeps its dirty flags but is not queued; OnEnable marks it again.
    if (m_queued || !IsActiveAndEnabled()) return;
    m_queued = true;
    CanvasUpdateRegistry::RegisterGraphicForRebuild(*this);
}

void Graphic::SetAllDirty()
{
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetLayoutDirty()
{
    if (IsActiveAndEnabled()) CanvasUpdateRegistry::MarkLayoutForRebuild(GetRectTransform());
}

void Graphic::SetVerticesDirty()
{
    m_verticesDirty = true;
    Queue();
}

void Graphic::SetMaterialDirty()
{
    m_materialDirty = true;
    Queue();
}

void Graphic::RebuildQueued()
{
    // Cleared before the rebuild so that a mark made during it can queue the graphic for the next
    // update.
    m_queued = false;
    if (IsActiveAndEnabled()) Rebuild();
}

void Graphic::Rebuild()
{
    if (m_materialDirty) {
        m_materialDirty = false;
        ++s_drawChanges; // a new blend mode or texture is drawn without a mesh rebuild
    }
    if (!m_verticesDirty) return;
    // Also cleared before the mesh is filled; clearing it afterwards would lose a mark made by
    // OnPopulateMesh or a modifier.
    m_verticesDirty = false;
    static VertexHelper vh; // reused: rebuilds run on the main thread one at a time
    vh.Clear();
    OnPopulateMesh(vh);
    GameObject& go = GetGameObject();
    // Modifiers run in component order, each working on the result of the one before, so
    // reordering components can change the look.
    for (int i = 0; i < go.ComponentCount(); ++i) {
        Component* c = go.ComponentAt(i);
        auto* modifier = dynamic_cast<IMeshModifier*>(c);
        if (modifier == nullptr) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->Enabled()) continue;
        modifier->ModifyMesh(vh);
    }
    vh.FillMesh(m_mesh);
    ++m_rebuildCount;
    ++s_drawChanges;
}

// Corners go bottom-left, top-left, top-right, bottom-right, with v = 1 at the top; both triangles
// share the diagonal from corner 0 to corner 2.
void Graphic::OnPopulateMesh(VertexHelper& vh)
{
    const Rect r = GetPixelAdjustedRect();
    const Color32 c = VertexColor();
    vh.AddVert({r.x, r.y, 0}, c, {0, 0});
    vh.AddVert({r.x, r.y + r.height, 0}, c, {0, 1});
    vh.AddVert({r.x + r.width, r.y + r.height, 0}, c, {1, 1});
    vh.AddVert({r.x + r.width, r.y, 0}, c, {1, 0});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

void Graphic::SetTint(Color tint)
{
    if (tint == m_tint) return;
    m_tint = tint;
    ++s_drawChanges;
}

const Matrix3x4& Graphic::WorldMatrix() const
{
    // The stamp starts at the largest value, so the first call normally fills the cache. Matrix
    // and local rect are refreshed together, which Raycast depends on.
    if (m_placementStamp != Transform::ChangeCount()) {
        m_world = GetTransform().LocalToWorldMatrix();
        m_localRect = GetRectTransform().GetRect();
        m_placementStamp = Transform::ChangeCount();
    }
    return m_world;
}

const std::vector<DrawVertex>& Graphic::ScreenVertices(float screenHeight, Color multiplier, Vector2& min,
                                                       Vector2& max)
{
    const Matrix3x4& world = WorldMatrix();
    // The matrix is compared by value: a transform change elsewhere refreshes WorldMatrix but
    // still reuses these vertices. Any new input to the conversion below must join this test.
    if (m_screenRebuild == m_rebuildCount && world == m_screenWorld && screenHeight == m_screenHeight &&
        multiplier == m_screenMultiplier) {
        min = m_screenMin;
        max = m_screenMax;
        return m_screen;
    }
    m_screen.resize(m_mesh.vertices.size());
    // A default Color counts as the neutral multiplier, so vertex colours are copied without a
    // round trip through floats.
    const bool plain = multiplier == Color{};
    for (std::size_t i = 0; i < m_mesh.vertices.size(); ++i) {
        const UIVertex& v = m_mesh.vertices[i];
        DrawVertex& out = m_screen[i];
        const Vector3 p = world.MultiplyPoint(v.position);
        // Flips from y up to y down: with a screen height of 600, y = 100 becomes 500. The v
        // coordinate is flipped to match.
        out.position = {p.x, screenHeight - p.y};
        out.uv = {v.uv0.x, 1.0f - v.uv0.y};
        if (plain) {
            out.color = v.color;
        } else {
            const Color c{v.color.r / 255.0f, v.color.g / 255.0f, v.color.b / 255.0f, v.color.a / 255.0f};
            out.color = (c * multiplier).ToColor32();
        }
    }
    // An empty mesh keeps these start values, so its returned min is greater than its max.
    Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (const DrawVertex& v : m_screen) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y)};
    }
    m_screenMin = min = lo;
    m_screenMax = max = hi;
    m_screenRebuild = m_rebuildCount;
    m_screenWorld = world;
    m_screenHeight = screenHeight;
    m_screenMultiplier = multiplier;
    return m_screen;
}

bool Graphic::Raycast(Vector2 screenPoint) const
{
    // Inside the rect, less padding, as turned and scaled on the screen.
    const Matrix3x4& world = WorldMatrix(); // brings m_localRect up to date too
    if (!WorldRectContains(world, m_localRect, raycastPaddingMin, raycastPaddingMax, screenPoint))
        return false;
    bool groupsStop = false;
    for (Transform* t = &GetTransform(); t != nullptr; t = t->Parent()) {
        GameObject& go = t->GetGameObject();
        bool isCanvas = false;
        for (int i = 0; i < go.ComponentCount(); ++i) {
            Component* c = go.ComponentAt(i);
            if (auto* canvas = dynamic_cast<Canvas*>(c)) {
                isCanvas = isCanvas || canvas->Enabled();
                continue;
            }
            auto* filter = dynamic_cast<ICanvasRaycastFilter*>(c);
            if (filter == nullptr) continue;
            if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->Enabled()) continue;
            auto* group = dynamic_cast<CanvasGroup*>(c);
            // Once a group ignores its parents, further groups are skipped, but masks and other
            // filters higher up can still reject the point.
            if (group != nullptr && groupsStop) continue;
            if (!filter->IsRaycastLocationValid(screenPoint)) return false;
            if (group != nullptr && group->ignoreParentGroups) groupsStop = true;
        }
        if (isCanvas && t->Parent() == nullptr) break;
    }
    return true;
}

// Starts from the current tint, so replacing a running fade causes no jump.
void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha)
{
    if (!useAlpha) target.a = m_tint.a;
    std::erase_if(g_fades, [this](const Fade& f) { return f.graphic.Get() == this; });
    // The negated test also catches NaN and keeps a zero duration out of the division in
    // AdvanceFades. An inactive graphic takes the target at once.
    if (!(duration > 0) || !IsActiveAndEnabled()) {
        SetTint(target);
        return;
    }
    g_fades.push_back({Handle<Graphic>(this), m_tint, target, 0, duration, ignoreTimeScale});
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    // Red, green and blue aim at their present values, so this call freezes them if a colour fade
    // was running.
    Color target = m_tint;
    target.a = alpha;
    CrossFadeColor(target, duration, ignoreTimeScale, true);
}

void Graphic::AdvanceFades(float scaledDt, float unscaledDt)
{
    for (auto& fade : g_fades) {
        Graphic* g = fade.graphic.Get();
        if (g == nullptr) continue;
        fade.elapsed += fade.ignoreTimeScale ? unscaledDt : scaledDt;
        // With a duration of 0.5, an elapsed time of 0.1 gives a blend of 0.2. Finished fades are
        // erased only after this loop, so the last step still sets the tint.
        g->SetTint(Color::Lerp(fade.from, fade.to, fade.elapsed / fade.duration));
    }
    std::erase_if(g_fades, [](const Fade& f) { return f.graphic.IsNull() || f.elapsed >= f.duration; });
}

void Graphic::OnRectTransformDimensionsChange()
{
    SetVerticesDirty();
    SetLayoutDirty();
}

void Graphic::Awake()
{
    RequireRectTransform(*this);
}

// Marks everything again because requests made while inactive were not queued. Resetting m_queued
// lets Queue accept the graphic even if an earlier entry was never processed.
void Graphic::OnEnable()
{
    CanvasUpdateRegistry::BumpHierarchy();
    m_verticesDirty = true;
    m_queued = false;
    SetAllDirty();
}

void Graphic::OnDisable()
{
    CanvasUpdateRegistry::BumpHierarchy();
    m_depth = -1;
    // Calls the registry directly because SetLayoutDirty ignores a graphic that is not active and
    // enabled.
    if (!GetGameObject().IsBeingDestroyed()) CanvasUpdateRegistry::MarkLayoutForRebuild(GetRectTransform());
}

void Graphic::OnDestroy()
{
    std::erase_if(g_fades, [this](const Fade& f) { return f.graphic.Get() == this; });
}

} // namespace tilehost::engine
