/*
 * Keeps one SDL texture per engine texture and brings it up to date lazily, when Get is called.
 * Get compares versions, lets Upload convert and copy the pixels if they differ, then applies the
 * filter mode. Upload and Free keep m_bytes in step with the textures that exist, and DropReleased
 * removes entries whose slot has emptied.
 */
#include "engine/render/TextureCache.h"

#include "engine/core/Log.h"

#include <SDL.h>

namespace tilehost::engine {

namespace {
// The software renderer blends fastest between surfaces of one format, and every SDL renderer
// takes this one, so textures are converted to it once, on upload.
constexpr Uint32 kUploadFormat = SDL_PIXELFORMAT_ARGB8888;
} // namespace

TextureCache::~TextureCache()
{
    // The SDL textures belong to m_renderer, so the cache must be destroyed before that renderer
    // is.
    for (auto& [id, entry] : m_entries)
        Free(entry);
}

SDL_Texture* TextureCache::Get(const Texture& texture)
{
    auto [it, added] = m_entries.try_emplace(texture.InstanceId());
    Entry& entry = it->second;
    // Holding the slot lets DropReleased notice the release later without touching the texture
    // itself.
    if (added) entry.slot = texture.Slot();
    if (entry.version != texture.Version() && !Upload(texture, entry)) return nullptr;
    if (!entry.native) return nullptr; // SDL refused it; retried once the texture changes
    const int filter = texture.Filter() == FilterMode::Point ? 0 : 1;
    if (entry.filter != filter) {
        SDL_SetTextureScaleMode(entry.native, filter == 0 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        entry.filter = filter;
    }
    return entry.native;
}

bool TextureCache::Upload(const Texture& texture, Entry& entry)
{
    const int w = texture.Width(), h = texture.Height();
    if (entry.native) {
        int oldW = 0, oldH = 0;
        SDL_QueryTexture(entry.native, nullptr, nullptr, &oldW, &oldH);
        // An SDL texture cannot change size, so a resized source needs a new one; at the same size
        // the old one is overwritten in place.
        if (oldW != w || oldH != h) Free(entry);
    }
    if (!entry.native) {
        entry.native = SDL_CreateTexture(m_renderer, kUploadFormat, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!entry.native) {
            // The flag limits the log to one message while creation keeps failing; a successful
            // upload clears it.
            if (!entry.failed)
                LogError("renderer: cannot make a " + std::to_string(w) + "x" + std::to_string(h) +
                         " texture for '" + texture.Name() + "': " + SDL_GetError());
            entry.failed = true;
            entry.version = texture.Version(); // not retried until it changes
            return false;
        }
        // -1 matches neither filter value, so Get sets the scale mode on the new texture.
        entry.filter = -1;
        // Four bytes per texel, widened before multiplying so that large sizes do not overflow
        // int: 256x256 adds 262144.
        m_bytes += static_cast<std::int64_t>(w) * h * 4;
    }
    m_scratch.resize(static_cast<std::size_t>(w) * h * 4);
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, texture.Pixels().data(), w * 4, kUploadFormat,
                      m_scratch.data(), w * 4);
    SDL_UpdateTexture(entry.native, nullptr, m_scratch.data(), w * 4);
    entry.opaque = true;
    const auto pixels = texture.Pixels();
    // RGBA32 stores alpha as every fourth byte, at 3, 7, 11 and so on; the scan ends at the first
    // one below 255.
    for (std::size_t alpha = 3; alpha < pixels.size() && entry.opaque; alpha += 4)
        entry.opaque = pixels[alpha] == 255;
    entry.version = texture.Version();
    entry.failed = false;
    ++m_uploads;
    return true;
}

bool TextureCache::IsOpaque(const Texture& texture) const
{
    const auto it = m_entries.find(texture.InstanceId());
    // The native check matters because a failed re-creation leaves the opaque flag of the earlier
    // upload behind.
    return it != m_entries.end() && it->second.native && it->second.opaque;
}

void TextureCache::Free(Entry& entry)
{
    if (!entry.native) return;
    // The size is asked of SDL because the source may already have a new size or be gone, and
    // m_bytes must drop by what was added.
    int w = 0, h = 0;
    SDL_QueryTexture(entry.native, nullptr, nullptr, &w, &h);
    m_bytes -= static_cast<std::int64_t>(w) * h * 4;
    SDL_DestroyTexture(entry.native);
    entry.native = nullptr;
}

void TextureCache::DropReleased()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.slot->object == nullptr) {
            Free(it->second);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace tilehost::engine
