#pragma once
// Cuts one client's binary messages, taken as one byte stream, into whole package frames.
#include "host/net/socket/codec/Bytes.h"

#include <cstddef>
#include <vector>

namespace tilehost::host {

class FrameReader {
  public:
    // Appends `bytes` and returns every frame (header and body) completed by them, in order.
    std::vector<Bytes> Feed(ByteView bytes);
    // Bytes of a frame not yet complete.
    std::size_t Pending() const { return m_buffer.size(); }

  private:
    Bytes m_buffer;
};

} // namespace tilehost::host
