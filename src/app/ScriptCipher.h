#pragma once
// The script folder walk of `tilehost cipher encrypt` and `tilehost package`: every script file
// enciphered with the game's key, except those already enciphered under it (enciphering twice
// would make them unreadable) unless forced.
#include <filesystem>
#include <functional>

namespace tilehost::app {

struct CipherCounts {
    int enciphered = 0;
    int skipped = 0; // already enciphered under the key
};

// With Encrypt::key. `onFile` hears each file rewritten (true) or skipped (false).
CipherCounts EncipherScripts(const std::filesystem::path& folder, bool force,
                             const std::function<void(const std::filesystem::path&, bool)>& onFile = {});

} // namespace tilehost::app
