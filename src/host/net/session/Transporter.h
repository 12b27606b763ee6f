#pragma once
// The socket transport: treats the channel's binary messages as one byte stream and cuts it into
// package frames (4-byte header: type, 24-bit big-endian body length; then the body), handing
// each whole frame to messageProcesser.
#include "host/net/session/Lifeline.h"
#include "host/net/websocket/NetWebSocket.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace tilehost::host {

enum class TransportState : std::int32_t { readHead = 1, readBody = 2, closed = 3 };

class Transporter : public NetWebSocket, public std::enable_shared_from_this<Transporter> {
  public:
    static constexpr int HeadLength = 4;
    using MessageProcesser = std::function<void(const NetBytes& frame)>;

    Transporter() = default;

    void onMessageProcesser(MessageProcesser processer) { messageProcesser = std::move(processer); }
    // Closes the channel's connection, starts reading headers and opens `url`.
    void connect(const std::string& url);
    // One binary message of the stream. Every whole frame in it is handed on, also after a
    // handler failed; the first failure is raised once the message is consumed.
    void onData(std::span<const std::uint8_t> data);
    // Received bytes are ignored from now on.
    void stop() { transportState = TransportState::closed; }

    MessageProcesser messageProcesser;
    TransportState transportState = TransportState{0};
    std::uint8_t headBuffer[HeadLength] = {};
    NetBytes buffer;
    std::int32_t bufferOffset = 0;
    std::int32_t pkgLength = 0;

  private:
    std::size_t readHead(std::span<const std::uint8_t> bytes);
    std::size_t readBody(std::span<const std::uint8_t> bytes);

    std::uint64_t m_stream = 0; // counts connect calls
    Lifeline m_life;
};

} // namespace tilehost::host
