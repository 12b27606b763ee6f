/*
 * Rebuilds package frames from a byte stream whose pieces may end anywhere, even inside a header.
 */
#include "host/net/devserver/FrameReader.h"

#include "host/net/socket/PackageProtocol.h"

namespace tilehost::host {

std::vector<Bytes> FrameReader::Feed(ByteView bytes)
{
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    std::vector<Bytes> frames;
    std::size_t at = 0;
    constexpr std::size_t head = PackageProtocol::HEADER_LENGTH;
    while (m_buffer.size() - at >= head) {
        // The body length is big-endian in the three bytes after the first: 00 01 02 gives 258.
        const std::size_t length = (std::size_t{m_buffer[at + 1]} << 16) |
                                   (std::size_t{m_buffer[at + 2]} << 8) | std::size_t{m_buffer[at + 3]};
        if (m_buffer.size() - at < head + length) break;
        frames.emplace_back(m_buffer.begin() + static_cast<std::ptrdiff_t>(at),
                            m_buffer.begin() + static_cast<std::ptrdiff_t>(at + head + length));
        at += head + length;
    }
    // Erased once, after the loop; the incomplete tail moves to the front for the next call.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(at));
    return frames;
}

} // namespace tilehost::host
