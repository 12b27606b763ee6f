/*
 * Keeps the four storage folders of a game as normalised absolute paths and links the packaged
 * assets to the streaming-assets folder. The setters normalise a path, create the folder where the
 * engine writes, and only then store it, so a path that fails those steps leaves the earlier one
 * in place. Changing the data path or the streaming-assets path also renews the link, which
 * depends on both.
 */
#include "engine/assets/Storage.h"

#include "engine/core/Error.h"

#include <system_error>

namespace fs = std::filesystem;

namespace tilehost::engine {

namespace {

// Absolute, normalised and without a trailing separator, so that "{0}/x" and prefix tests work.
std::string Normalise(const std::string& path, const char* what)
{
    if (path.empty()) throw Error(std::string("Storage: the ") + what + " is empty");
    std::error_code error;
    // A relative path is resolved against the current working directory at the time of the call.
    fs::path absolute = fs::absolute(fs::path(path), error);
    if (error)
        throw Error(std::string("Storage: the ") + what + " \"" + path +
                    "\" is not usable: " + error.message());
    // Works on the text alone, without following links: "/srv/run/../cache/" becomes
    // "/srv/cache/", and the loop below cuts the last slash. The size test keeps the root "/"
    // whole.
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

void MakeFolder(const std::string& path, const char* what)
{
    std::error_code error;
    fs::create_directories(path, error);
    // An existing folder is no error for create_directories; the second test catches a path that
    // exists as something else.
    if (error || !fs::is_directory(path))
        throw Error(std::string("Storage: cannot make the ") + what + " \"" + path + "\"" +
                    (error ? ": " + error.message() : std::string(": not a folder")));
}

} // namespace

// Three folders go under the runtime folder; only the streaming assets come from the game folder.
Storage::Paths Storage::DefaultsFor(const fs::path& gameDir, const fs::path& runtimeDir)
{
    return {(runtimeDir / "persistent").string(), (runtimeDir / "data").string(),
            (gameDir / "StreamingAssets").string(), (runtimeDir / "cache").string()};
}

Storage::Storage(Paths paths)
{
    SetPersistentDataPath(std::move(paths.persistentDataPath));
    SetTemporaryCachePath(std::move(paths.temporaryCachePath));
    // Stored directly and before SetDataPath, which ends by making the link and needs this target.
    // SetStreamingAssetsPath would try to link while the data path is still empty.
    m_paths.streamingAssetsPath = Normalise(paths.streamingAssetsPath, "streaming-assets folder");
    SetDataPath(std::move(paths.dataPath));
}

void Storage::SetPersistentDataPath(std::string path)
{
    std::string normal = Normalise(path, "persistent data folder");
    MakeFolder(normal, "persistent data folder");
    m_paths.persistentDataPath = std::move(normal);
}

void Storage::SetTemporaryCachePath(std::string path)
{
    std::string normal = Normalise(path, "temporary cache folder");
    MakeFolder(normal, "temporary cache folder");
    m_paths.temporaryCachePath = std::move(normal);
}

void Storage::SetDataPath(std::string path)
{
    std::string normal = Normalise(path, "application data path");
    MakeFolder(normal, "application data path");
    m_paths.dataPath = std::move(normal);
    LinkPackagedAssets();
}

void Storage::SetStreamingAssetsPath(std::string path)
{
    // No MakeFolder here: the folder belongs to the game and may be absent.
    m_paths.streamingAssetsPath = Normalise(path, "streaming-assets folder");
    LinkPackagedAssets();
}

void Storage::LinkPackagedAssets() const
{
    // The game folder is never written to: a missing streaming-assets folder leaves the link
    // dangling, and files under it are simply not found.
    const fs::path link = PackagedAssetsPath();
    const fs::path target = m_paths.streamingAssetsPath;
    std::error_code error;
    // symlink_status looks at the link itself, so a dangling link is still recognised as a link.
    const fs::file_status status = fs::symlink_status(link, error);
    if (fs::is_symlink(status)) {
        // A link that already has the right target is left alone, so repeated calls change
        // nothing.
        if (fs::read_symlink(link, error) == target && !error) return;
        // Removes the outdated link, not the folder it points to.
        fs::remove(link, error);
    } else if (fs::is_directory(status)) {
        return; // a real folder put there on purpose
    } else if (fs::exists(status)) {
        // A plain file in the link's place is reported rather than deleted.
        throw Error("Storage: \"" + link.string() + "\" exists and is not a folder");
    }
    error.clear();
    fs::create_directory_symlink(target, link, error);
    if (error)
        throw Error("Storage: cannot link \"" + link.string() + "\" to \"" + target.string() +
                    "\": " + error.message());
}

} // namespace tilehost::engine
