#pragma once
// The base of everything the UI draws: a colour, a texture, a blend mode, whether raycasts may
// hit it, and a mesh in its local space that is rebuilt (once per frame, in the layout phase)
// only when marked dirty. Subclasses fill the mesh in OnPopulateMesh; IMeshModifier components
// on the same object then change it (gradients, shadows).
//
// Dirty flags: vertices (the mesh), material (texture, blend) and layout (preferred sizes, for
// layout groups). SetAllDirty marks all three. A change of the rect's size marks vertices and
// layout; moving it only changes where the finished mesh lands on screen.
#include "engine/core/Color.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/RectTransform.h"
#include "engine/ui/canvas/DrawList.h"
#include "engine/ui/canvas/VertexHelper.h"

#include <memory>
#include <span>
#include <string>

namespace tilehost::engine {

class Canvas;
class Texture;

// Turns the component's plain transform into a RectTransform (UI components need one).
void RequireRectTransform(Component& component);

// A component that changes a graphic's mesh after the graphic filled it.
class IMeshModifier {
  public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(VertexHelper& vh) = 0;
};

// What a graphic draws with besides its texture: the blend mode, by name for scenes and scripts.
struct Material {
    std::string name = "Default UI";
    BlendMode blend = BlendMode::Alpha;
};

class Graphic : public Behaviour, public IRectDimensionsListener {
  public:
    Color GetColor() const { return m_color; }
    void SetColor(Color color);
    bool raycastTarget = true;
    // Extra margin around the rect for raycasts (left, bottom, right, top), positive shrinks.
    Vector2 raycastPaddingMin, raycastPaddingMax;

    std::shared_ptr<Material> GetMaterial() const;
    void SetMaterial(std::shared_ptr<Material> material);
    // The texture the mesh is drawn with; nullptr for plain colour.
    virtual const Texture* MainTexture() const { return nullptr; }
    // Parts of the mesh drawn with other textures (a text over several glyph pages): index
    // ranges, each its own draw item. None: the whole mesh with MainTexture().
    struct Submesh {
        const Texture* texture;
        int indexStart, indexCount;
    };
    virtual std::span<const Submesh> Submeshes() const { return {}; }

    RectTransform& GetRectTransform() const;
    // The nearest enabled Canvas up the hierarchy, or nullptr.
    Canvas* GetCanvas() const;
    // Position among the drawn graphics of its canvas this frame (0 first); -1 when not drawn.
    int Depth() const { return m_depth; }

    void SetAllDirty();
    virtual void SetLayoutDirty();
    virtual void SetVerticesDirty();
    virtual void SetMaterialDirty();
    bool IsVerticesDirty() const { return m_verticesDirty; }

    // Rebuilds the mesh now when it is dirty (the frame's layout phase calls it).
    void Rebuild();
    const UIMesh& Mesh() const { return m_mesh; }
    // Number of mesh rebuilds so far (for tests and benchmarks of dirty tracking).
    std::uint64_t RebuildCount() const { return m_rebuildCount; }

    // Whether a screen point (pixels, origin bottom-left) hits this graphic: inside the rect (less
    // raycast padding) and accepted by every ICanvasRaycastFilter on it and its parents up to
    // the canvas (canvas groups, masks, custom filters).
    virtual bool Raycast(Vector2 screenPoint) const;

    // The colour multiplier a transition fades (what the selectable's colour tint drives); it
    // multiplies the mesh colours when drawn, without a rebuild.
    Color Tint() const { return m_tint; }
    void SetTint(Color tint);
    // Fades the tint to `target` over `duration` seconds (0: at once). With useAlpha false the
    // alpha stays. The UI advances fades each frame on unscaled time when ignoreTimeScale.
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    static void AdvanceFades(float scaledDt, float unscaledDt);

    // The rect in local space snapped as drawn.
    Rect GetPixelAdjustedRect() const { return GetRectTransform().GetRect(); }

    void OnRectTransformDimensionsChange() override;

    // Used by the canvas when it orders and draws its graphics.
    struct ScreenCache;
    void SetDepth(int depth) { m_depth = depth; }
    // The mesh in screen pixels (top-left origin) with a colour multiplier; reused while neither
    // the mesh, the graphic's placement nor the multiplier changed. `min`/`max` bound it.
    const std::vector<DrawVertex>& ScreenVertices(float screenHeight, Color multiplier, Vector2& min,
                                                  Vector2& max);
    // The local-to-world matrix (with the local rect), cached until a transform changes anywhere.
    const Matrix3x4& WorldMatrix() const;
    // Changes whenever something drawn may look different without a hierarchy or transform
    // change: a mesh rebuilt, a tint set or fading (process-wide).
    static std::uint64_t DrawChangeCount() { return s_drawChanges; }

    // Called by the rebuild queue.
    void RebuildQueued();

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Fills the mesh; the default is one quad over the rect in the graphic's colour.
    virtual void OnPopulateMesh(VertexHelper& vh);
    Color32 VertexColor() const { return m_color.ToColor32(); }

  private:
    void Queue();

    Color m_color;
    Color m_tint;
    std::shared_ptr<Material> m_material;
    UIMesh m_mesh;
    bool m_verticesDirty = true;
    bool m_materialDirty = true;
    bool m_queued = false;
    int m_depth = -1;
    std::uint64_t m_rebuildCount = 0;
    // Screen-space copy of the mesh and what it was made for.
    std::vector<DrawVertex> m_screen;
    Matrix3x4 m_screenWorld;
    Vector2 m_screenMin, m_screenMax;
    mutable Matrix3x4 m_world;
    mutable Rect m_localRect;
    mutable std::uint64_t m_placementStamp = ~0ull;
    static inline std::uint64_t s_drawChanges = 0;
    float m_screenHeight = -1;
    Color m_screenMultiplier;
    std::uint64_t m_screenRebuild = ~0ull;
};

} // namespace tilehost::engine
