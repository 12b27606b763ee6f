#pragma once
// A graphic that draws a texture (or a part of it: `uvRect`, 0..1 with y up) over its rect.
#include "engine/assets/Texture.h"
#include "engine/ui/canvas/Mask.h"

#include <memory>

namespace tilehost::engine {

class RawImage : public MaskableGraphic {
  public:
    const std::shared_ptr<Texture>& GetTexture() const { return m_texture; }
    void SetTexture(std::shared_ptr<Texture> texture);
    Rect GetUvRect() const { return m_uvRect; }
    void SetUvRect(Rect uv);
    // Sizes the rect to the texture's pixels covered by the uv rect.
    void SetNativeSize();

    const Texture* MainTexture() const override { return m_texture.get(); }

  protected:
    void OnPopulateMesh(VertexHelper& vh) override;

  private:
    std::shared_ptr<Texture> m_texture;
    Rect m_uvRect{0, 0, 1, 1};
};

} // namespace tilehost::engine
