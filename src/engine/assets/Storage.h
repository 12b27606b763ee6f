#pragma once
// The folders a game sees: the persistent data folder (its writable store), the application data
// path, the packaged streaming assets and a temporary cache. Every one is settable (the runner
// sets them from its command line).
//
// Scripts reach the packaged streaming assets as the application data path followed directly by
// "!assets" (no separator). That name is made a real folder: a symbolic link beside the data path
// that points at the streaming-assets folder, so plain file access works on it.
#include <filesystem>
#include <string>

namespace tilehost::engine {

class Storage {
  public:
    struct Paths {
        std::string persistentDataPath;
        std::string dataPath;
        std::string streamingAssetsPath;
        std::string temporaryCachePath;
    };

    // The layout for a game folder: streaming assets in GAME_DIR/StreamingAssets, everything the
    // run writes under `runtimeDir` ("persistent", "data", "cache").
    static Paths DefaultsFor(const std::filesystem::path& gameDir, const std::filesystem::path& runtimeDir);

    // Creates the folders that are missing and the "!assets" link; throws tilehost::Error when one
    // cannot be made, or when the "!assets" name is taken by something other than our link or a
    // folder.
    explicit Storage(Paths paths);

    const std::string& PersistentDataPath() const { return m_paths.persistentDataPath; }
    const std::string& DataPath() const { return m_paths.dataPath; }
    const std::string& StreamingAssetsPath() const { return m_paths.streamingAssetsPath; }
    const std::string& TemporaryCachePath() const { return m_paths.temporaryCachePath; }
    // DataPath() + "!assets": the name under which scripts find the streaming assets.
    std::string PackagedAssetsPath() const { return m_paths.dataPath + "!assets"; }

    // Each setter prepares the new folder as the constructor does.
    void SetPersistentDataPath(std::string path);
    void SetDataPath(std::string path);
    void SetStreamingAssetsPath(std::string path);
    void SetTemporaryCachePath(std::string path);

  private:
    void LinkPackagedAssets() const;

    Paths m_paths;
};

} // namespace tilehost::engine
