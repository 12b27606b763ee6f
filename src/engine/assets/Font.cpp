/*
 * Opens a font from memory with FreeType and answers metric, bitmap and kerning queries on it.
 * Decoding accepts a face only if it has scalable outlines and a Unicode map, which the later
 * calls rely on. Queries that depend on size first set the pixel size on the one shared FreeType
 * face, then read the result from it and convert it to pixels. These methods are const but still
 * change that face, so calls on one font from several threads need outside locking.
 */
#include "engine/assets/Font.h"

#include "engine/core/Error.h"
#include "engine/core/Files.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace tilehost::engine {

// Owns the FreeType objects and the font data they read. The destructor releases the face before
// its library, and bytes is freed after the destructor body, when FreeType no longer needs it. The
// null checks let it clean up a Decode that failed halfway.
struct Font::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<std::uint8_t> bytes; // FreeType reads the face from these for its whole life
    // Size last set on the face; 0 lies below kMinPixelSize, so the first SetSize always reaches
    // FreeType.
    int pixelSize = 0;

    ~Face()
    {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

// FT_Error_String returns null when FreeType was built without its error texts, hence the fallback
// to the number.
std::string Describe(FT_Error error)
{
    const char* text = FT_Error_String(error);
    return text ? text : "FreeType error " + std::to_string(error);
}

// Converts FreeType's 26.6 fixed point, which counts in 1/64 pixel: 96 becomes 1.5.
float FromFixed(FT_Pos value)
{
    return static_cast<float>(value) / 64.0f;
}

} // namespace

Font::Font(std::string name, std::unique_ptr<Face> face) : Asset(std::move(name)), m_face(std::move(face)) {}

// Defined here, where Face is a complete type, as the unique_ptr needs in order to delete it.
Font::~Font() = default;

std::shared_ptr<Font> Font::Decode(std::string name, std::vector<std::uint8_t> bytes, int faceIndex)
{
    const std::string where = "Font \"" + name + "\": ";
    if (bytes.empty()) throw Error(where + "no font data");
    // FreeType takes the length as an FT_Long, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<std::size_t>(LONG_MAX)) throw Error(where + "font file too large");
    // FreeType gives negative indices and the bits above the low 16 special meanings, so just
    // plain face numbers are let through.
    if (faceIndex < 0 || faceIndex > 0xFFFF)
        throw Error(where + "face index " + std::to_string(faceIndex) + " is out of range");
    auto face = std::make_unique<Face>();
    // The bytes are moved to their final place before the face is opened, because FreeType keeps
    // pointing into this buffer.
    face->bytes = std::move(bytes);
    if (FT_Error error = FT_Init_FreeType(&face->library))
        throw Error(where + "FreeType did not start: " + Describe(error));
    if (FT_Error error =
            FT_New_Memory_Face(face->library, face->bytes.data(), static_cast<FT_Long>(face->bytes.size()),
                               faceIndex, &face->face)) {
        face->face = nullptr;
        throw Error(where + "not a font FreeType reads (face " + std::to_string(faceIndex) +
                    "): " + Describe(error));
    }
    if (!FT_IS_SCALABLE(face->face)) throw Error(where + "the face has no scalable outlines");
    if (FT_Select_Charmap(face->face, FT_ENCODING_UNICODE) != 0)
        throw Error(where + "the face has no Unicode character map");
    return std::shared_ptr<Font>(new Font(std::move(name), std::move(face)));
}

std::string Font::DefaultFontPath()
{
    // A variable that is set but empty counts as unset.
    if (const char* path = std::getenv("TILEHOST_DEFAULT_FONT"); path && *path) return path;
    return kDefaultFontPath;
}

std::shared_ptr<Font> Font::LoadDefault()
{
    const std::string path = DefaultFontPath();
    std::error_code error;
    // The error_code overload does not throw, so a path that cannot be examined also ends in the
    // message below.
    if (!std::filesystem::is_regular_file(path, error))
        throw Error("default font not found at " + path +
                    " (install fonts-wqy-microhei with scripts/install-deps, or set TILEHOST_DEFAULT_FONT)");
    // The font is named after the file without its extension, such as "wqy-microhei", and face 0
    // of a collection is used.
    return Decode(std::filesystem::path(path).stem().string(), ReadFileBytes(path));
}

std::string Font::FamilyName() const
{
    return m_face->face->family_name ? m_face->face->family_name : "";
}

std::string Font::StyleName() const
{
    return m_face->face->style_name ? m_face->face->style_name : "";
}

int Font::FaceCount() const
{
    return static_cast<int>(m_face->face->num_faces);
}

void Font::SetSize(int pixelSize) const
{
    if (pixelSize < kMinPixelSize || pixelSize > kMaxPixelSize)
        throw Error("Font \"" + Name() + "\": pixel size " + std::to_string(pixelSize) + " is outside " +
                    std::to_string(kMinPixelSize) + ".." + std::to_string(kMaxPixelSize));
    // Skips the FreeType call when the size is unchanged, which helps when many glyphs are read at
    // one size. It holds only while the face is resized nowhere else.
    if (m_face->pixelSize == pixelSize) return;
    // A width of 0 tells FreeType to use the height for both.
    if (FT_Error error = FT_Set_Pixel_Sizes(m_face->face, 0, static_cast<FT_UInt>(pixelSize)))
        throw Error("Font \"" + Name() + "\": size " + std::to_string(pixelSize) + ": " + Describe(error));
    m_face->pixelSize = pixelSize;
}

bool Font::HasGlyph(char32_t codepoint) const
{
    // Index 0 is the font's missing-glyph slot, so it means the codepoint is not mapped.
    return FT_Get_Char_Index(m_face->face, codepoint) != 0;
}

FaceMetrics Font::Metrics(int pixelSize) const
{
    SetSize(pixelSize);
    const FT_Size_Metrics& metrics = m_face->face->size->metrics;
    return {FromFixed(metrics.ascender), FromFixed(metrics.descender), FromFixed(metrics.height)};
}

std::optional<GlyphMetrics> Font::Glyph(char32_t codepoint, int pixelSize) const
{
    // Renders the whole bitmap to get its metrics, so this costs as much as Rasterize, and the two
    // agree on size and bearings.
    auto bitmap = Rasterize(codepoint, pixelSize);
    if (!bitmap) return std::nullopt;
    return bitmap->metrics;
}

std::optional<GlyphBitmap> Font::Rasterize(char32_t codepoint, int pixelSize) const
{
    SetSize(pixelSize);
    const FT_UInt index = FT_Get_Char_Index(m_face->face, codepoint);
    if (index == 0) return std::nullopt;
    if (FT_Error error = FT_Load_Glyph(m_face->face, index, FT_LOAD_RENDER))
        throw Error("Font \"" + Name() + "\": glyph U+" +
                    std::to_string(static_cast<std::uint32_t>(codepoint)) +
                    " does not render: " + Describe(error));
    // The slot belongs to the face and is overwritten by the next glyph load, so metrics and
    // pixels are copied out of it.
    const FT_GlyphSlot slot = m_face->face->glyph;
    const FT_Bitmap& source = slot->bitmap;

    GlyphBitmap result;
    result.metrics.advance = FromFixed(slot->advance.x);
    result.metrics.bearingX = slot->bitmap_left;
    result.metrics.bearingY = slot->bitmap_top;
    result.metrics.width = static_cast<int>(source.width);
    result.metrics.height = static_cast<int>(source.rows);
    // The result is packed, with no padding between rows. A blank glyph gives an empty vector, and
    // the loop below does not run.
    result.alpha.resize(static_cast<std::size_t>(source.width) * source.rows);
    for (unsigned row = 0; row < source.rows; ++row) {
        // A negative pitch means the rows are stored bottom-up.
        const int pitch = source.pitch;
        // With 10 rows and a pitch of -16, row 0 starts at byte 144 and row 9 at byte 0, so target
        // is filled top row first either way.
        const unsigned char* line =
            pitch >= 0 ? source.buffer + static_cast<std::ptrdiff_t>(row) * pitch
                       : source.buffer + static_cast<std::ptrdiff_t>(source.rows - 1 - row) * -pitch;
        std::uint8_t* target = result.alpha.data() + static_cast<std::size_t>(row) * source.width;
        if (source.pixel_mode == FT_PIXEL_MODE_GRAY && source.num_grays == 256) {
            std::memcpy(target, line, source.width);
        } else if (source.pixel_mode == FT_PIXEL_MODE_MONO) {
            // Eight pixels share a byte, leftmost in the highest bit: x = 10 tests mask 0x20 of
            // byte 1.
            for (unsigned x = 0; x < source.width; ++x)
                target[x] = (line[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
        } else if (source.pixel_mode == FT_PIXEL_MODE_GRAY) {
            // Stretches fewer gray levels to 0..255: with 16 levels top is 15, and a value of 5
            // becomes 85. The lower bound of 1 avoids dividing by zero.
            const unsigned top = source.num_grays > 1 ? source.num_grays - 1u : 1u;
            for (unsigned x = 0; x < source.width; ++x)
                target[x] = static_cast<std::uint8_t>(std::min<unsigned>(line[x], top) * 255u / top);
        } else {
            throw Error("Font \"" + Name() + "\": glyph bitmap in an unsupported pixel mode");
        }
    }
    return result;
}

float Font::Kerning(char32_t left, char32_t right, int pixelSize) const
{
    SetSize(pixelSize);
    if (!FT_HAS_KERNING(m_face->face)) return 0;
    FT_Vector delta{0, 0};
    const FT_UInt a = FT_Get_Char_Index(m_face->face, left);
    const FT_UInt b = FT_Get_Char_Index(m_face->face, right);
    // A missing glyph or a failed lookup counts as no kerning, not as an error; an invalid pixel
    // size still throws from SetSize above.
    if (a == 0 || b == 0 || FT_Get_Kerning(m_face->face, a, b, FT_KERNING_DEFAULT, &delta) != 0) return 0;
    return FromFixed(delta.x);
}

} // namespace tilehost::engine
