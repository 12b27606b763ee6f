/*
 * Draws a frame's list through SDL, into a surface in memory or into a window. Draw clears the
 * frame and has BuildDrawBatches cut the list into runs; DrawRun checks, packs and submits each
 * one, trying the run cache first for opaque unclipped ones. The packer is shared by all runs, so
 * a run's geometry has to be submitted before the next is packed. ReadPixels belongs between Draw
 * and Present.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/render/OpaqueRunCache.h"

#include <SDL.h>

#include <cmath>
#include <cstddef>

namespace tilehost::engine {

namespace {

static_assert(sizeof(Color32) == sizeof(SDL_Color) && alignof(Color32) == alignof(SDL_Color),
              "vertex colours go to SDL as they are");
static_assert(sizeof(Vector2) == 2 * sizeof(float), "positions and uvs go to SDL as float pairs");

SDL_BlendMode ToSdl(BlendMode blend)
{
    switch (blend) {
    case BlendMode::Alpha:
        return SDL_BLENDMODE_BLEND;
    case BlendMode::Additive:
        return SDL_BLENDMODE_ADD;
    case BlendMode::Multiply:
        return SDL_BLENDMODE_MUL;
    case BlendMode::None:
        return SDL_BLENDMODE_NONE;
    }
    return SDL_BLENDMODE_BLEND;
}

// Called before any SDL object is made, so throwing here leaks nothing.
void CheckSize(int width, int height)
{
    if (width < 1 || height < 1 || width > 16384 || height > 16384)
        throw Error("renderer: a screen of " + std::to_string(width) + "x" + std::to_string(height) +
                    " pixels is outside 1..16384 on a side");
}

// With 4 vertices, indices 0..3 pass. One bad index, or a count such as 7 that leaves a partial
// triangle, rejects the whole item; MeshPacker relies on this, as it indexes vertices unchecked.
bool IndicesInRange(const DrawItem& item)
{
    const auto count = static_cast<std::int64_t>(item.vertices.size());
    for (std::int32_t index : item.indices)
        if (index < 0 || index >= count) return false;
    return item.indices.size() % 3 == 0;
}

} // namespace

std::unique_ptr<Renderer> Renderer::CreateHeadless(int width, int height)
{
    CheckSize(width, height);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) throw Error(std::string("renderer: cannot make the frame surface: ") + SDL_GetError());
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        // The software renderer does not own its surface, so a failure has to free it here.
        SDL_FreeSurface(surface);
        throw Error(std::string("renderer: cannot make the software renderer: ") + SDL_GetError());
    }
    return std::unique_ptr<Renderer>(new Renderer(renderer, surface, width, height));
}

std::unique_ptr<Renderer> Renderer::CreateForWindow(SDL_Window* window, int width, int height, bool vsync)
{
    CheckSize(width, height);
    const Uint32 pacing = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | pacing);
    // The software fallback is requested without vsync, even when the caller wanted it.
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) throw Error(std::string("renderer: cannot draw into the window: ") + SDL_GetError());
    // SDL scales and centres the frame, so drawing keeps using width x height coordinates whatever
    // the window's size.
    SDL_RenderSetLogicalSize(renderer, width, height);
    // The null surface marks a window renderer from here on: no run cache, and Present has
    // something to do.
    return std::unique_ptr<Renderer>(new Renderer(renderer, nullptr, width, height));
}

Renderer::Renderer(SDL_Renderer* renderer, SDL_Surface* surface, int width, int height)
    : m_renderer(renderer), m_surface(surface), m_width(width), m_height(height),
      m_textures(std::make_unique<TextureCache>(renderer))
{
    // Headless only: a window's renderer scales the frame, so a kept copy would be stretched again.
    if (surface) m_runs = std::make_unique<OpaqueRunCache>(renderer, width, height);
}

Renderer::~Renderer()
{
    m_runs.reset();
    m_textures.reset(); // their textures belong to the renderer
    // Before the surface, because the software renderer draws into it.
    SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
}

void Renderer::Draw(const DrawList& list, Color32 background)
{
    m_textures->DropReleased();
    if (m_runs) m_runs->BeginFrame();
    m_stats = {};
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, background.r, background.g, background.b, background.a);
    SDL_RenderClear(m_renderer);

    BuildDrawBatches(list, m_batches);
    for (const DrawBatch& batch : m_batches)
        DrawRun(list, batch);
    // SDL keeps a clip rect until told otherwise; the last run's would confine whatever is drawn
    // next.
    SDL_RenderSetClipRect(m_renderer, nullptr);
    m_stats.textureBytes = m_textures->Bytes();
    m_stats.textures = m_textures->Count();
}

void Renderer::DrawRun(const DrawList& list, const DrawBatch& batch)
{
    if (batch.clip && (batch.clip->width <= 0 || batch.clip->height <= 0)) return; // clipped away
    SDL_Texture* texture = batch.texture ? m_textures->Get(*batch.texture) : nullptr;
    if (batch.texture && !texture) return;

    // 0x0 tells the packer the run is untextured, which turns off its texel adjustments.
    m_packer.Begin(batch.texture ? batch.texture->Width() : 0, batch.texture ? batch.texture->Height() : 0,
                   batch.clip, !batch.texture && batch.blend != BlendMode::Alpha);
    bool opaqueColours = true;
    for (std::size_t i = batch.firstItem; i < batch.endItem; ++i) {
        const DrawItem& item = list.items[i];
        if (item.indices.size() < 3 || item.vertices.empty()) continue;
        if (!IndicesInRange(item)) {
            ++m_stats.skippedItems;
            if (!m_warnedBadIndex)
                LogError("renderer: a mesh of " + std::to_string(item.vertices.size()) + " vertices has " +
                         std::to_string(item.indices.size()) +
                         " indices that are not whole triangles of those vertices; not drawn");
            m_warnedBadIndex = true;
            continue;
        }
        bool opaque = true, invisible = true;
        for (const DrawVertex& vertex : item.vertices) {
            opaque = opaque && vertex.color.a == 255;
            invisible = invisible && vertex.color.a == 0;
        }
        // Blended in at alpha 0 it changes no pixel (a transparent image kept to catch touches).
        if (invisible && batch.blend == BlendMode::Alpha) continue;
        // After the skips, so a transparent or rejected item does not cost the run its unblended
        // copy.
        opaqueColours = opaqueColours && opaque;
        m_packer.Add(item);
    }
    const auto& vertices = m_packer.Vertices();
    const auto& indices = m_packer.Indices();
    if (indices.empty()) return;

    if (batch.clip) {
        const SDL_Rect clip{batch.clip->x, batch.clip->y, batch.clip->width, batch.clip->height};
        SDL_RenderSetClipRect(m_renderer, &clip);
    } else {
        SDL_RenderSetClipRect(m_renderer, nullptr);
    }
    // Blending an opaque texture in opaque colours changes nothing but the cost: SDL's software
    // renderer stretches a blended texture through a temporary surface the size of the target,
    // an unblended one straight into it (a full-screen background costs a third less).
    const bool copy =
        texture && batch.blend == BlendMode::Alpha && opaqueColours && m_textures->IsOpaque(*batch.texture);
    // Set for every run, as SDL stores the mode in the texture and another run may have left a
    // different one.
    if (texture)
        SDL_SetTextureBlendMode(texture, copy ? SDL_BLENDMODE_NONE : ToSdl(batch.blend));
    else
        SDL_SetRenderDrawBlendMode(m_renderer, ToSdl(batch.blend));

    auto geometry = [this, texture] { return Geometry(texture); }; // small enough not to allocate
    // The cache key has no clip rect, so clipped runs must not reach it. When Draw returns false
    // the run is not on the frame yet, and the geometry call that follows draws it.
    if (copy && !batch.clip && m_runs &&
        m_runs->Draw(batch.texture->InstanceId(), batch.texture->Version(),
                     static_cast<int>(batch.texture->Filter()), vertices, indices, geometry)) {
        ++m_stats.keptRuns;
    } else if (!geometry()) {
        // Logged once for the renderer's lifetime; the failed run adds nothing to the draw calls
        // or triangles.
        if (!m_warnedGeometry) LogError(std::string("renderer: a geometry call failed: ") + SDL_GetError());
        m_warnedGeometry = true;
        return;
    }
    // A run copied from the cache counts too, so these numbers do not depend on whether it was
    // kept.
    ++m_stats.drawCalls;
    m_stats.triangles += m_packer.Triangles();
}

bool Renderer::Geometry(SDL_Texture* texture)
{
    const auto& vertices = m_packer.Vertices();
    const auto& indices = m_packer.Indices();
    // Positions, colours and UVs lie interleaved in one array, so all three pointers step by the
    // same 20 bytes from their own offsets.
    constexpr int stride = sizeof(DrawVertex);
    const char* base = reinterpret_cast<const char*>(vertices.data());
    const auto* xy = reinterpret_cast<const float*>(base + offsetof(DrawVertex, position));
    const auto* color = reinterpret_cast<const SDL_Color*>(base + offsetof(DrawVertex, color));
    const auto* uv = reinterpret_cast<const float*>(base + offsetof(DrawVertex, uv));
    return SDL_RenderGeometryRaw(m_renderer, texture, xy, stride, color, stride, texture ? uv : nullptr,
                                 stride, static_cast<int>(vertices.size()), indices.data(),
                                 static_cast<int>(indices.size()), sizeof(std::int32_t)) == 0;
}

Bitmap Renderer::ReadPixels() const
{
    // The drawn area in output pixels: the whole frame headless, the (scaled) frame in a window.
    SDL_Rect viewport{};
    SDL_RenderGetViewport(m_renderer, &viewport);
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(m_renderer, &scaleX, &scaleY);
    // A 1280x720 frame scaled by 1.5 gives 1920x1080. Rounding keeps 1919.99 from losing a column,
    // and the minimum of 1 keeps the buffer from being empty.
    const int w = std::max(1, static_cast<int>(std::lround(viewport.w * scaleX)));
    const int h = std::max(1, static_cast<int>(std::lround(viewport.h * scaleY)));
    Bitmap image(w, h);
    // RGBA32 means the byte order r, g, b, a on any machine, which is Bitmap's layout; rows are
    // packed, so the pitch is w * 4.
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), w * 4) != 0)
        throw Error(std::string("renderer: cannot read the frame back: ") + SDL_GetError());
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255; // the screen is opaque
    return image;
}

void Renderer::Present()
{
    // Headless there is no screen to show the frame on; ReadPixels is how it gets out.
    if (!m_surface) SDL_RenderPresent(m_renderer);
}

} // namespace tilehost::engine
