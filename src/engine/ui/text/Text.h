#pragma once
// A graphic that shows a string in a font: size, style, line spacing, alignment in nine
// positions, wrap or overflow horizontally, truncate or overflow vertically, best fit between a
// minimum and a maximum size, and colour tags. Without a font it uses the default font (Latin
// and CJK). Glyphs come from the font's atlas pages; a text whose glyphs span several pages
// draws as one item per page. It reports its preferred size to layouts.
#include "engine/ui/canvas/Mask.h"
#include "engine/ui/layout/LayoutInterfaces.h"
#include "engine/ui/text/TextGenerator.h"

#include <memory>
#include <string>

namespace tilehost::engine {

class Text : public MaskableGraphic, public ILayoutElement {
  public:
    const std::string& GetText() const { return m_text; }
    void SetText(std::string text);

    // The font; when none is set, the default font (loaded on first use).
    const std::shared_ptr<Font>& GetFont() const { return m_font; }
    void SetFont(std::shared_ptr<Font> font);
    int GetFontSize() const { return m_settings.fontSize; }
    void SetFontSize(int size); // 1..1024; others refused with a warning
    FontStyle GetFontStyle() const { return m_settings.fontStyle; }
    void SetFontStyle(FontStyle style);
    float GetLineSpacing() const { return m_settings.lineSpacing; }
    void SetLineSpacing(float spacing);
    TextAnchor GetAlignment() const { return m_settings.alignment; }
    void SetAlignment(TextAnchor alignment);
    bool GetSupportRichText() const { return m_settings.richText; }
    void SetSupportRichText(bool rich);
    HorizontalWrapMode GetHorizontalOverflow() const { return m_settings.horizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode mode);
    VerticalWrapMode GetVerticalOverflow() const { return m_settings.verticalOverflow; }
    void SetVerticalOverflow(VerticalWrapMode mode);
    bool GetResizeTextForBestFit() const { return m_settings.bestFit; }
    void SetResizeTextForBestFit(bool fit);
    int GetResizeTextMinSize() const { return m_settings.minSize; }
    void SetResizeTextMinSize(int size);
    int GetResizeTextMaxSize() const { return m_settings.maxSize; }
    void SetResizeTextMaxSize(int size);

    // The last layout built for drawing, in screen pixels (size used by best fit, lines shown).
    const TextLayout& Layout() const { return m_layout; }

    float PreferredWidth() const override;
    float PreferredHeight() const override;
    float MinWidth() const override { return 0; }
    float MinHeight() const override { return 0; }

    const Texture* MainTexture() const override;
    std::span<const Submesh> Submeshes() const override { return m_submeshes; }

  protected:
    void OnPopulateMesh(VertexHelper& vh) override;

  private:
    // Glyphs are rasterised at the size they take on screen (the root canvas's scale factor
    // times the font size) and the mesh is scaled back, so scaled canvases stay sharp.
    float PixelScale() const;
    TextSettings Settings(Rect rect, float scale) const;
    void Changed();

    std::string m_text;
    std::shared_ptr<Font> m_font;
    TextSettings m_settings;
    TextLayout m_layout;
    std::vector<Submesh> m_submeshes;
    std::vector<std::shared_ptr<Texture>> m_pages; // of the atlas the mesh was built from
};

} // namespace tilehost::engine
