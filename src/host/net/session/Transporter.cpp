#include "host/net/session/Transporter.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace tilehost::host {

void Transporter::connect(const std::string& url)
{
    Close();
    ++m_stream; // what is left of a message of the old stream is not read into the new one
    transportState = TransportState::readHead;
    bufferOffset = 0;
    pkgLength = 0;
    OnData(m_life.Guard([this](const NetBytes& data) { onData(data); }));
    Open(url);
}

void Transporter::onData(std::span<const std::uint8_t> data)
{
    // A handler may drop the session's last hold on this transporter.
    const std::shared_ptr<Transporter> keep = weak_from_this().lock();
    std::exception_ptr firstError;
    const std::uint64_t stream = m_stream;
    while (!data.empty() && stream == m_stream) {
        std::size_t used = 0;
        if (transportState == TransportState::readHead) {
            used = readHead(data);
        } else if (transportState == TransportState::readBody) {
            used = readBody(data);
        } else {
            break;
        }
        data = data.subspan(used);
        // A header without body is complete at once, even at the very end of the message.
        if (transportState == TransportState::readBody && bufferOffset == pkgLength + HeadLength) {
            // The bookkeeping is done before the handler runs, so a failing handler leaves the
            // stream consistent and the frames after it are still read.
            NetBytes frame = std::move(buffer);
            buffer.clear();
            bufferOffset = 0;
            pkgLength = 0;
            transportState = TransportState::readHead;
            try {
                if (messageProcesser) messageProcesser(frame);
            } catch (...) {
                if (!firstError) firstError = std::current_exception();
            }
        }
    }
    if (firstError) std::rethrow_exception(firstError);
}

std::size_t Transporter::readHead(std::span<const std::uint8_t> bytes)
{
    const std::size_t need = HeadLength - bufferOffset;
    const std::size_t n = std::min(need, bytes.size());
    std::memcpy(headBuffer + bufferOffset, bytes.data(), n);
    bufferOffset += static_cast<std::int32_t>(n);
    if (n < need) return n;
    pkgLength = headBuffer[1] * 65536 + headBuffer[2] * 256 + headBuffer[3];
    buffer.assign(static_cast<std::size_t>(pkgLength) + HeadLength, 0);
    std::memcpy(buffer.data(), headBuffer, HeadLength);
    bufferOffset = HeadLength;
    transportState = TransportState::readBody;
    return n;
}

std::size_t Transporter::readBody(std::span<const std::uint8_t> bytes)
{
    const std::size_t need = static_cast<std::size_t>(pkgLength) + HeadLength - bufferOffset;
    const std::size_t n = std::min(need, bytes.size());
    if (n > 0) std::memcpy(buffer.data() + bufferOffset, bytes.data(), n);
    bufferOffset += static_cast<std::int32_t>(n);
    return n;
}

} // namespace tilehost::host
