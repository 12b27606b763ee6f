#pragma once
// `tilehost run` on a game's source folder that must be packaged to run (an asset step, or
// bundle sources not built): the package made under the run's runtime folder, RUNTIME/build/,
// and made again only when the sources changed.
#include <filesystem>
#include <optional>
#include <string>

namespace tilehost::app {

class SourceBuild {
  public:
    SourceBuild(std::filesystem::path source, const std::filesystem::path& runtime,
                std::optional<std::string> scriptKey);

    // Packages the source folder unless its package is up to date; prints one line saying which.
    void Update();

    const std::filesystem::path& Source() const { return m_source; }
    // The packaged copy the run plays: RUNTIME/build/<the source folder's name>.
    const std::filesystem::path& Packaged() const { return m_packaged; }

  private:
    // What the package was made from: every source file's path, size and time, the key and
    // this executable.
    std::string Stamp() const;

    std::filesystem::path m_source, m_packaged, m_stampFile;
    std::optional<std::string> m_scriptKey;
    bool m_packagedOnce = false; // by this run
};

} // namespace tilehost::app
