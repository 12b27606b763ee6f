#pragma once
// Draws a frame's DrawList with SDL's 2D renderer: one SDL_RenderGeometry call per run of items
// that share texture, clip rect and blend mode. The same code draws headless (SDL's software
// renderer on a surface: no video driver, no display) and into a window (the window's renderer),
// so a screenshot taken on a build machine shows what a player sees.
#include "engine/core/Color.h"
#include "engine/render/Bitmap.h"
#include "engine/render/DrawBatches.h"
#include "engine/render/MeshPacker.h"
#include "engine/render/TextureCache.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace tilehost::engine {

// What drawing the last frame took.
struct RenderStats {
    int drawCalls = 0; // geometry calls (a kept run's copy counts as one)
    int keptRuns = 0;  // large opaque runs copied as drawn on an earlier frame (OpaqueRunCache)
    std::int64_t triangles = 0;
    int skippedItems = 0;          // items with an index outside their vertices (not drawn)
    std::int64_t textureBytes = 0; // memory of the uploaded textures after the frame
    std::size_t textures = 0;
};

class OpaqueRunCache;

class Renderer {
  public:
    // Draws into a width x height surface in memory with SDL's software renderer.
    static std::unique_ptr<Renderer> CreateHeadless(int width, int height);
    // Draws into `window` (accelerated when the system has it, software otherwise). The frame
    // keeps width x height logical pixels and scales to the window's size.
    static std::unique_ptr<Renderer> CreateForWindow(SDL_Window* window, int width, int height, bool vsync);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears to `background` and draws `list`. Textures released since the last frame are freed.
    void Draw(const DrawList& list, Color32 background = {0, 0, 0, 255});
    // The frame as drawn (before Present), width x height pixels, opaque.
    Bitmap ReadPixels() const;
    // Shows the frame in the window; nothing headless.
    void Present();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool IsHeadless() const { return m_surface != nullptr; }
    const RenderStats& LastFrame() const { return m_stats; }
    const TextureCache& Textures() const { return *m_textures; }
    // The SDL renderer, for other drawing that shares the frame (the immediate-mode GUI).
    SDL_Renderer* Native() const { return m_renderer; }

  private:
    Renderer(SDL_Renderer* renderer, SDL_Surface* surface, int width, int height);
    void DrawRun(const DrawList& list, const DrawBatch& batch);
    // The geometry call of the run packed in m_packer, into the current target.
    bool Geometry(SDL_Texture* texture);

    SDL_Renderer* m_renderer;
    SDL_Surface* m_surface; // headless only: what the software renderer draws into
    int m_width, m_height;
    std::unique_ptr<TextureCache> m_textures;
    std::unique_ptr<OpaqueRunCache> m_runs; // headless only
    std::vector<DrawBatch> m_batches;
    MeshPacker m_packer;
    RenderStats m_stats;
    bool m_warnedBadIndex = false; // each said once, not every frame
    bool m_warnedGeometry = false;
};

} // namespace tilehost::engine
