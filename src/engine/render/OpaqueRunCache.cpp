/*
 * Recognises a large run that comes back unchanged and replays it as a texture copy. The first
 * sighting only records the geometry in an entry; the next frame's match renders it into a target
 * and checks that the box is fully covered. BeginFrame must run once before a frame's runs,
 * because the used flags it resets decide both what is dropped and what may be matched.
 */
#include "engine/render/OpaqueRunCache.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tilehost::engine {

namespace {

constexpr std::size_t kMostRuns = 4; // kept at once; more large opaque runs are drawn as they are

// Without padding, memcmp compares nothing but real vertex data.
static_assert(sizeof(DrawVertex) == 5 * sizeof(float), "vertices compare by their bytes");

template <class T> bool SameBytes(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

} // namespace

OpaqueRunCache::OpaqueRunCache(SDL_Renderer* renderer, int width, int height)
    : m_renderer(renderer), m_width(width), m_height(height)
{
}

OpaqueRunCache::~OpaqueRunCache()
{
    // Destroyed while the renderer still exists; ~Renderer resets this cache first.
    for (Entry& entry : m_entries)
        if (entry.target) SDL_DestroyTexture(entry.target);
}

void OpaqueRunCache::BeginFrame()
{
    std::erase_if(m_entries, [](Entry& entry) {
        if (entry.used) return false;
        if (entry.target) SDL_DestroyTexture(entry.target);
        return true;
    });
    for (Entry& entry : m_entries)
        entry.used = false;
}

bool OpaqueRunCache::Draw(std::int64_t textureId, std::uint64_t textureVersion, int filter,
                          const std::vector<DrawVertex>& vertices, const std::vector<std::int32_t>& indices,
                          const std::function<bool()>& draw)
{
    // Inverted start values: with no vertices the minimum stays above the maximum and the run is
    // turned down.
    float minX = std::numeric_limits<float>::max(), minY = minX, maxX = -minX, maxY = -minX;
    for (const DrawVertex& v : vertices) {
        minX = std::min(minX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxX = std::max(maxX, v.position.x);
        maxY = std::max(maxY, v.position.y);
    }
    if (!(minX <= maxX && minY <= maxY)) return false;
    // Limited before the cast, as converting a float beyond int's range is undefined.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::max(minX, -1.0f))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::max(minY, -1.0f))));
    const int x1 = std::min(m_width, static_cast<int>(std::ceil(std::min(maxX, m_width + 1.0f))));
    const int y1 = std::min(m_height, static_cast<int>(std::ceil(std::min(maxY, m_height + 1.0f))));
    // At 1280x720 a 640x360 box is exactly a quarter and still qualifies.
    if (x1 <= x0 || y1 <= y0 || 4LL * (x1 - x0) * (y1 - y0) < 1LL * m_width * m_height) return false;

    // An entry serves one run per frame, so the same run drawn twice takes two entries.
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return !e.used && e.textureId == textureId && e.textureVersion == textureVersion &&
               e.filter == filter && SameBytes(e.vertices, vertices) && SameBytes(e.indices, indices);
    });
    if (it == m_entries.end()) {
        // First seen (or changed): drawn as it is; kept from the next frame on if it stays.
        if (m_entries.size() >= kMostRuns) return false;
        Entry& entry = m_entries.emplace_back();
        entry.textureId = textureId;
        entry.textureVersion = textureVersion;
        entry.filter = filter;
        entry.vertices = vertices;
        entry.indices = indices;
        entry.x = x0;
        entry.y = y0;
        entry.w = x1 - x0;
        entry.h = y1 - y0;
        // Marks it seen, so the next BeginFrame keeps it for one more chance to match.
        entry.used = true;
        return false;
    }
    Entry& entry = *it;
    entry.used = true;
    // A refusal is remembered, so an uncovered run is not rendered and read back every frame.
    if (!entry.target && !entry.refused && !Render(entry, draw)) entry.refused = true;
    if (!entry.target) return false;
    // Same box on both sides, since the target is frame-sized.
    const SDL_Rect box{entry.x, entry.y, entry.w, entry.h};
    return SDL_RenderCopy(m_renderer, entry.target, &box, &box) == 0;
}

bool OpaqueRunCache::Render(Entry& entry, const std::function<bool()>& draw)
{
    entry.target =
        SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, m_width, m_height);
    if (!entry.target) return false;
    SDL_SetTextureBlendMode(entry.target, SDL_BLENDMODE_NONE);
    SDL_Texture* frame = SDL_GetRenderTarget(m_renderer);
    bool covered = SDL_SetRenderTarget(m_renderer, entry.target) == 0;
    if (covered) {
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
        // Transparent clear: a pixel the run misses keeps alpha 0 and fails the check below.
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0);
        SDL_RenderClear(m_renderer);
        covered = draw();
        // Kept only if the run drew every pixel of its box (opaque: alpha 255 where it drew).
        std::vector<Uint32> pixels(static_cast<std::size_t>(entry.w) * entry.h);
        const SDL_Rect box{entry.x, entry.y, entry.w, entry.h};
        covered = covered &&
                  SDL_RenderReadPixels(m_renderer, &box, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                       entry.w * 4) == 0 &&
                  std::all_of(pixels.begin(), pixels.end(), [](Uint32 p) { return (p >> 24) == 0xff; });
        // The caller goes on drawing into the frame, also when the run was refused.
        SDL_SetRenderTarget(m_renderer, frame);
    }
    if (!covered) {
        SDL_DestroyTexture(entry.target);
        entry.target = nullptr;
    }
    return covered;
}

} // namespace tilehost::engine
