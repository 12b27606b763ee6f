/*
 * Makes RGBA8 textures from nothing, from given pixels or from encoded image bytes, and changes
 * their pixels in place. Each factory checks the size before it builds the object, because the
 * constructor does no checks of its own. Decoding goes by content: JPEG data is recognised first,
 * and the rest gets a PNG chunk check, a header read and then the full decode. The write methods
 * raise the version counter once the pixels have changed.
 */
#include "engine/assets/Texture.h"

#include "engine/assets/JpegDecoder.h"
#include "engine/assets/StbImage.h"
#include "engine/core/Error.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace tilehost::engine {

namespace {

std::string Quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

// What is wrong with a size; empty when it is fine.
std::string SizeProblem(int width, int height)
{
    const std::string size = "size " + std::to_string(width) + "x" + std::to_string(height);
    if (width < 1 || height < 1) return size + " is empty";
    // The product is formed in 64 bits so it cannot overflow before the comparison. Both limits
    // apply: 16384x1024 is exactly 16777216 pixels and passes, 16384x1025 has too many, and
    // 16385x1 fails on its side alone.
    if (width > Texture::kMaxSide || height > Texture::kMaxSide ||
        std::int64_t{width} * height > Texture::kMaxPixels)
        return size + " is above the limit of " + std::to_string(Texture::kMaxPixels) + " pixels (" +
               std::to_string(Texture::kMaxSide) + " per side)";
    return {};
}

void CheckSize(const std::string& name, int width, int height)
{
    if (const std::string problem = SizeProblem(width, height); !problem.empty())
        throw Error("Texture " + Quoted(name) + ": " + problem);
}

// Widening each factor first keeps the product out of int. Callers must rule out negative sides
// beforehand, since the cast would turn them into huge counts.
std::size_t ByteCount(int width, int height)
{
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

// PNG chunks whose stated length runs past the end of the file are refused here: the decoder
// would otherwise grow its buffer to the stated length before finding the data missing.
void CheckPngChunks(const std::string& name, std::span<const std::uint8_t> bytes)
{
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Data without the signature is left for the decoder to accept or refuse.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return;
    std::size_t at = 8;
    // A chunk is its length and type (8 bytes), its data, and a 4-byte checksum; every chunk
    // whose length and type are there is checked, the last one too.
    while (bytes.size() - at >= 8) {
        const std::uint32_t length = (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
                                     (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
        // The loop condition guarantees that 8 bytes remain at this offset, so the subtraction
        // cannot wrap below zero.
        if (length > bytes.size() - at - 8)
            throw Error("Texture " + Quoted(name) + ": PNG chunk at offset " + std::to_string(at) +
                        " claims " + std::to_string(length) + " bytes, past the end of the file");
        // Stops at the end chunk or when the checksum is cut short. The second test also keeps the
        // next step inside the file, so the loop's unsigned subtraction stays valid.
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0 || bytes.size() - at - 8 - length < 4) return;
        // A chunk with 13 data bytes at offset 8 puts the next one at 8 + 12 + 13 = 33.
        at += 12 + length;
    }
}

struct StbFree {
    void operator()(std::uint8_t* p) const { stb::Free(p); }
};

} // namespace

Texture::Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba, FilterMode filter)
    : Asset(std::move(name)), m_width(width), m_height(height), m_filter(filter), m_pixels(std::move(rgba))
{
}

std::shared_ptr<Texture> Texture::Create(std::string name, int width, int height, FilterMode filter)
{
    CheckSize(name, width, height);
    std::vector<std::uint8_t> pixels(ByteCount(width, height), 0);
    return std::shared_ptr<Texture>(new Texture(std::move(name), width, height, std::move(pixels), filter));
}

std::shared_ptr<Texture> Texture::FromPixels(std::string name, int width, int height,
                                             std::vector<std::uint8_t> rgba, FilterMode filter)
{
    CheckSize(name, width, height);
    if (rgba.size() != ByteCount(width, height))
        throw Error("Texture " + Quoted(name) + ": " + std::to_string(rgba.size()) + " bytes of pixels for " +
                    std::to_string(width) + "x" + std::to_string(height) + " (need " +
                    std::to_string(ByteCount(width, height)) + ")");
    return std::shared_ptr<Texture>(new Texture(std::move(name), width, height, std::move(rgba), filter));
}

std::shared_ptr<Texture> Texture::Decode(std::string name, std::span<const std::uint8_t> bytes,
                                         FilterMode filter)
{
    if (bytes.empty()) throw Error("Texture " + Quoted(name) + ": no image data");
    // The decoder takes its length as an int, so a larger file could not be described to it.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        throw Error("Texture " + Quoted(name) + ": image file of " + std::to_string(bytes.size()) +
                    " bytes is too large");
    const int length = static_cast<int>(bytes.size());
    if (jpeg::LooksLikeJpeg(bytes)) {
        // SizeProblem goes in as a callback so the same size limits serve both formats.
        jpeg::Decoded decoded = jpeg::Decode(bytes, SizeProblem);
        if (!decoded.error.empty()) throw Error("Texture " + Quoted(name) + ": JPEG image: " + decoded.error);
        return std::shared_ptr<Texture>(
            new Texture(std::move(name), decoded.width, decoded.height, std::move(decoded.rgba), filter));
    }
    CheckPngChunks(name, bytes);
    int width = 0, height = 0;
    // The header alone: the size is checked before the decoder allocates anything.
    if (!stb::Info(bytes.data(), length, &width, &height))
        throw Error("Texture " + Quoted(name) + ": not a PNG or JPEG image (" + stb::FailureReason() + ")");
    CheckSize(name, width, height);

    // The smart pointer returns the buffer through stb::Free even when a check or the copy below
    // throws.
    std::unique_ptr<std::uint8_t, StbFree> decoded(stb::LoadRgba(bytes.data(), length, &width, &height));
    if (!decoded) throw Error("Texture " + Quoted(name) + ": damaged image (" + stb::FailureReason() + ")");
    // The full decode writes width and height again, and the copy below relies on them for its
    // byte count.
    CheckSize(name, width, height);
    std::vector<std::uint8_t> pixels(decoded.get(), decoded.get() + ByteCount(width, height));
    return std::shared_ptr<Texture>(new Texture(std::move(name), width, height, std::move(pixels), filter));
}

Color32 Texture::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {0, 0, 0, 0};
    // Rows are packed without padding: in a texture 10 wide, (3, 2) starts at byte (2 * 10 + 3) *
    // 4 = 92.
    const std::uint8_t* p = &m_pixels[(static_cast<std::size_t>(y) * m_width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Texture::SetPixel(int x, int y, Color32 color)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    std::uint8_t* p = &m_pixels[(static_cast<std::size_t>(y) * m_width + x) * 4];
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
    ++m_version;
}

void Texture::SetPixels(std::span<const std::uint8_t> rgba)
{
    SetPixels(0, 0, m_width, m_height, rgba);
}

void Texture::SetPixels(int x, int y, int w, int h, std::span<const std::uint8_t> rgba)
{
    // Comparing with the space left avoids overflow in x + w. With width 64 and x 60, a w of 5
    // exceeds the remaining 4 and is refused. Both checks come before the first write, so a
    // refused block leaves pixels and version as they were.
    if (x < 0 || y < 0 || w < 0 || h < 0 || w > m_width - x || h > m_height - y)
        throw Error("Texture " + Quoted(Name()) + ": block " + std::to_string(w) + "x" + std::to_string(h) +
                    " at " + std::to_string(x) + "," + std::to_string(y) + " is outside its " +
                    std::to_string(m_width) + "x" + std::to_string(m_height) + " pixels");
    if (rgba.size() != ByteCount(w, h))
        throw Error("Texture " + Quoted(Name()) + ": " + std::to_string(rgba.size()) +
                    " bytes of pixels for a " + std::to_string(w) + "x" + std::to_string(h) +
                    " block (need " + std::to_string(ByteCount(w, h)) + ")");
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    for (int r = 0; r < h; ++r) {
        std::uint8_t* target = &m_pixels[(static_cast<std::size_t>(y + r) * m_width + x) * 4];
        if (row) std::memcpy(target, rgba.data() + r * row, row);
    }
    ++m_version;
}

} // namespace tilehost::engine
