#pragma once
// The renderer's copies of textures: each texture is uploaded once, again when its Version()
// changes, and dropped once the texture itself is released. Keyed by the texture's instance id,
// which is never reused, so a new texture at a freed texture's address is never mistaken for it.
#include "engine/assets/Texture.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace tilehost::engine {

class TextureCache {
  public:
    explicit TextureCache(SDL_Renderer* renderer) : m_renderer(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The renderer's texture for `texture`, uploaded now when new or changed; nullptr (and an
    // error in the log, once per texture) when SDL cannot make it.
    SDL_Texture* Get(const Texture& texture);
    // Whether every texel of the texture's copy is opaque (known once Get has uploaded it).
    bool IsOpaque(const Texture& texture) const;
    // Frees the copies of textures that were released since the last call.
    void DropReleased();

    std::int64_t Bytes() const { return m_bytes; } // memory of the uploaded copies
    std::size_t Count() const { return m_entries.size(); }
    std::int64_t Uploads() const { return m_uploads; } // uploads so far, re-uploads included

  private:
    struct Entry {
        std::shared_ptr<ObjectSlot> slot; // empties when the texture is released
        SDL_Texture* native = nullptr;
        std::uint64_t version = 0;
        int filter = -1;
        bool failed = false;
        bool opaque = false; // every texel's alpha 255
    };
    bool Upload(const Texture& texture, Entry& entry);
    void Free(Entry& entry);

    SDL_Renderer* m_renderer;
    std::unordered_map<std::int64_t, Entry> m_entries;
    std::vector<std::uint8_t> m_scratch; // pixels converted to the upload format
    std::int64_t m_bytes = 0;
    std::int64_t m_uploads = 0;
};

} // namespace tilehost::engine
