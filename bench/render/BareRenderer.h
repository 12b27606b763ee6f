#pragma once
// What the drawing benchmarks race against: SDL's software renderer on a 1280x720 surface, used
// directly (textures uploaded as they are, SDL_RenderCopy per quad), and the tile textures both
// sides draw.
#include "engine/assets/Texture.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace tilehost::bench {

constexpr int kWidth = 1280, kHeight = 720;

class BareRenderer {
  public:
    BareRenderer()
        : m_surface(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888)),
          m_renderer(SDL_CreateSoftwareRenderer(m_surface))
    {
    }
    ~BareRenderer()
    {
        for (SDL_Texture* t : m_textures)
            SDL_DestroyTexture(t);
        SDL_DestroyRenderer(m_renderer);
        SDL_FreeSurface(m_surface);
    }
    BareRenderer(const BareRenderer&) = delete;
    BareRenderer& operator=(const BareRenderer&) = delete;

    // The texture's RGBA pixels as an SDL texture with alpha blending, as a direct user makes one.
    SDL_Texture* Upload(const engine::Texture& texture)
    {
        SDL_Texture* t = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                           texture.Width(), texture.Height());
        SDL_UpdateTexture(t, nullptr, texture.Pixels().data(), texture.Width() * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        m_textures.push_back(t);
        return t;
    }
    void Clear()
    {
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
    }
    SDL_Renderer* Native() const { return m_renderer; }

  private:
    SDL_Surface* m_surface;
    SDL_Renderer* m_renderer;
    std::vector<SDL_Texture*> m_textures;
};

// `count` w x h tiles, each its own shade, with a transparent left column so blending is real.
inline std::vector<std::shared_ptr<engine::Texture>> TileTextures(int count, int w, int h)
{
    std::vector<std::shared_ptr<engine::Texture>> textures;
    for (int t = 0; t < count; ++t) {
        auto texture = engine::Texture::Create("tile" + std::to_string(t), w, h, engine::FilterMode::Point);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                texture->SetPixel(x, y,
                                  {static_cast<std::uint8_t>(t * 12), static_cast<std::uint8_t>(x * 8),
                                   static_cast<std::uint8_t>(y * 5),
                                   static_cast<std::uint8_t>(x == 0 ? 0 : 255)});
        textures.push_back(texture);
    }
    return textures;
}

} // namespace tilehost::bench
