#pragma once
// A screen-space overlay canvas: the root of a UI hierarchy drawn over the screen. A root
// canvas sizes its rect to the screen divided by its scale factor (which a CanvasScaler may
// set) and scales itself by that factor, so its children are laid out in reference units.
//
// Draw order: root canvases by sortingOrder (ties in hierarchy order), within one canvas its
// graphics in hierarchy order (parents before children). A canvas nested in another draws
// inline in its parent's order. The order and each graphic's clip (RectMask2D, Mask) and canvas
// group alpha are cached and made again only when the UI hierarchy changed.
#include "engine/scene/Behaviour.h"
#include "engine/ui/canvas/DrawList.h"

#include <vector>

namespace tilehost::engine {

class Graphic;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0 };

class Canvas : public Behaviour {
  public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;
    bool pixelPerfect = false;
    float referencePixelsPerUnit = 100;

    float ScaleFactor() const { return m_scaleFactor; }
    // Values below 0.0001 (or not finite) are refused with a warning.
    void SetScaleFactor(float factor);
    bool IsRootCanvas() const;
    Canvas& RootCanvas();

    // Enabled root canvases of `world` in draw order.
    static std::vector<Canvas*> RootCanvases(const World& world);

    // One drawn (or raycast) graphic in order.
    struct Entry {
        Graphic* graphic;
        int clip;    // index into the clip list, -1 for none
        float alpha; // product of the canvas groups above it
        bool blocksRaycasts;
        bool visible; // false for a mask graphic that is not shown
    };
    // This canvas's graphics in draw order (rebuilt when the hierarchy changed).
    const std::vector<Entry>& Ordered();
    // The screen rect (pixels, origin bottom-left) of clip `index` this frame.
    Rect ClipRectOf(int index);

    // Drives the root canvas's rect to the screen (the UI does it each frame before layout).
    void FitToScreen(int width, int height);
    // Appends this canvas's draw items for a screen of that height.
    void AppendDrawItems(DrawList& list, int screenHeight);

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    struct Clip {
        RectTransform* rect;
        int parent;
        Rect screen; // this frame's, intersected with the parent's
        std::uint64_t frame;
    };
    void Collect(Transform& t, int clip, float alpha, bool blocks);

    float m_scaleFactor = 1;
    std::vector<Entry> m_entries;
    std::vector<Clip> m_clips;
    std::uint64_t m_orderVersion = 0, m_orderHierarchy = ~0ull;
    std::uint64_t m_clipFrame = 0;
};

} // namespace tilehost::engine
