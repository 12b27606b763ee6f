#pragma once
// The script cipher: script files are one XXTEA message of the script bytes, zero padding to a
// word and a trailing length word, under the game's script key. Also the build-time walk that
// enciphers or deciphers a whole script folder, and small file helpers.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tilehost::host {

using Bytes = std::vector<std::uint8_t>;

class Encrypt {
  public:
    // The script key, a setting of the game (six ASCII digits by convention). There is no
    // built-in value: the runner sets it from the game's settings.
    static std::string key;
    // Where `key` came from, for messages ("game.json", "--script-key"); the key itself is
    // never shown.
    static std::string keyOrigin;

    // Deciphers one script file with `key`; none when the bytes were not enciphered with it.
    static std::optional<Bytes> DeEnOneLua(const Bytes& luaStr);

    // The cipher itself under an explicit key.
    static Bytes EnOneLua(const Bytes& plain, const std::string& key);
    static std::optional<Bytes> DeEnOneLua(const Bytes& cipher, const std::string& key);

    // Called with each file the folder walk has just rewritten.
    using FileDone = std::function<void(const std::filesystem::path&)>;
    // Asked with each file and its bytes before it is rewritten; true leaves it as it is.
    using SkipFile = std::function<bool(const std::filesystem::path&, const Bytes&)>;

    // Enciphers (or deciphers) in place every file under `path` whose path contains ".lua",
    // subfolders first. Stops with an error at the first file that cannot be read, written or
    // (when deciphering) deciphered; that file is left as it was. Every file is processed
    // unless `skip` says otherwise: enciphering twice enciphers twice.
    static void EnAllLua(const std::string& path, const FileDone& onFile = {}, const SkipFile& skip = {});
    static void DeEnAllLua(const std::string& path, const FileDone& onFile = {});

    // Whether the bytes are a non-empty script file enciphered under `key` (they decipher and
    // pass the length test; a plain file does so by chance about once in a billion).
    static bool IsEnciphered(const Bytes& bytes, const std::string& key);

    static std::optional<Bytes> BLoadText(const std::string& resName);
    static std::optional<std::string> LoadText(const std::string& resName);
    static void WriteText(const std::string& path, const Bytes& bys);
    static void WriteText(const std::string& path, const std::string& str);
};

} // namespace tilehost::host
