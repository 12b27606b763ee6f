/*
 * Enciphers a folder of scripts through Encrypt::EnAllLua, passing it one callback that records
 * finished files and one that decides which to leave alone.
 */
#include "app/ScriptCipher.h"

#include "engine/core/Error.h"
#include "host/resources/Encrypt.h"

#include <string>

namespace tilehost::app {

using host::Encrypt;

CipherCounts EncipherScripts(const std::filesystem::path& folder, bool force,
                             const std::function<void(const std::filesystem::path&, bool)>& onFile)
{
    CipherCounts counts;
    auto done = [&](const std::filesystem::path& file) {
        ++counts.enciphered;
        if (onFile) onFile(file, true);
    };
    auto skip = [&](const std::filesystem::path& file, const host::Bytes& bytes) {
        // With force the state of the file is not even checked, and false tells the walk to go
        // ahead.
        if (force || !Encrypt::IsEnciphered(bytes, Encrypt::key)) return false;
        ++counts.skipped;
        if (onFile) onFile(file, false);
        return true;
    };
    try {
        Encrypt::EnAllLua(folder.string(), done, skip);
    } catch (const Error& e) {
        // Files finished before the failure are not undone, so the message says how many there
        // were.
        throw Error(std::string(e.what()) + " (after " + std::to_string(counts.enciphered) + " files)");
    }
    return counts;
}

} // namespace tilehost::app
