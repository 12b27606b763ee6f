#pragma once
// Turns decrypted bytes into text the way a text reader does: a leading byte-order mark picks
// UTF-8, UTF-16 or UTF-32 and is dropped; without one the bytes are UTF-8.
#include <string>

namespace tilehost::host {

// Always well-formed UTF-8; what does not decode becomes U+FFFD.
std::string DecodeTextWithBOM(std::string bytes);
// The same for bytes whose check is done: wellFormed tells whether they are well-formed UTF-8.
std::string DecodeTextWithBOM(std::string bytes, bool wellFormed);

} // namespace tilehost::host
