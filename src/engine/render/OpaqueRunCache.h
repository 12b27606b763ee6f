#pragma once
// Large opaque runs (a background over the whole screen) kept drawn: SDL's software renderer
// stretches a texture with bilinear filtering at a few nanoseconds a pixel, every frame, though
// a background rarely changes. A run that is opaque, unclipped and covers a box of at least a
// quarter of the frame, seen the same on two frames in a row, is drawn once into a target of the
// frame's size (3.5 MiB at 1280x720); while its texture, vertices and indices stay the same, later
// frames copy that box 1:1, pixel for pixel what drawing it again would give. A run whose
// triangles leave pixels of their box uncovered is drawn as it is. For the headless software
// renderer (a GPU stretches for free, and a window's renderer scales the frame).
#include "engine/ui/canvas/DrawList.h"

#include <cstdint>
#include <functional>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace tilehost::engine {

class OpaqueRunCache {
  public:
    OpaqueRunCache(SDL_Renderer* renderer, int width, int height);
    ~OpaqueRunCache();
    OpaqueRunCache(const OpaqueRunCache&) = delete;
    OpaqueRunCache& operator=(const OpaqueRunCache&) = delete;

    // Before a frame's runs: forgets the runs the frame before did not draw.
    void BeginFrame();
    // Draws the opaque, unclipped run of `texture` (its instance id, version and filter) whose
    // packed geometry is vertices/indices from the cache, drawing it there first with `draw`
    // (the run's geometry call into the current target) when it is new or changed. False when
    // the run is not one it keeps: the caller draws it.
    bool Draw(std::int64_t textureId, std::uint64_t textureVersion, int filter,
              const std::vector<DrawVertex>& vertices, const std::vector<std::int32_t>& indices,
              const std::function<bool()>& draw);

  private:
    struct Entry {
        std::int64_t textureId = 0;
        std::uint64_t textureVersion = 0;
        int filter = 0;
        std::vector<DrawVertex> vertices;
        std::vector<std::int32_t> indices;
        int x = 0, y = 0, w = 0, h = 0; // the box on the frame
        SDL_Texture* target = nullptr;  // the frame-sized copy, once kept
        bool refused = false;           // not every pixel of the box drawn: drawn as it is
        bool used = false;
    };
    bool Render(Entry& entry, const std::function<bool()>& draw);

    SDL_Renderer* m_renderer;
    int m_width, m_height;
    std::vector<Entry> m_entries;
};

} // namespace tilehost::engine
