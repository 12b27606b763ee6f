/*
 * Keeps a packaged copy of a source folder up to date. Update describes the sources as text with
 * Stamp and compares that with the text saved beside the last package: if they are equal the copy
 * is reused, otherwise the folder is packaged and the new text saved.
 */
#include "app/SourceBuild.h"

#include "app/GameFolder.h"
#include "app/GamePackage.h"
#include "engine/core/Error.h"
#include "engine/core/Files.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace tilehost::app {

namespace fs = std::filesystem;

namespace {
void AddFile(std::ostringstream& out, const fs::path& file, const fs::path& relative)
{
    std::error_code ec;
    // The error code overloads do not throw, so a file that vanishes during the walk still gets a
    // line, made of their error values.
    const auto size = fs::file_size(file, ec);
    const auto time = fs::last_write_time(file, ec).time_since_epoch().count();
    out << relative.generic_string() << ' ' << size << ' ' << time << '\n';
}
} // namespace

SourceBuild::SourceBuild(fs::path source, const fs::path& runtime, std::optional<std::string> scriptKey)
    : m_source(std::move(source)), m_scriptKey(std::move(scriptKey))
{
    const fs::path folder = GameFolderName(m_source);
    m_packaged = runtime / "build" / folder;
    // The stamp lies beside the package, not in it: a folder name of demo gives build/demo and
    // build/demo.stamp.
    m_stampFile = runtime / "build" / (folder.string() + ".stamp");
}

std::string SourceBuild::Stamp() const
{
    std::ostringstream out;
    out << "key " << m_scriptKey.value_or("(game.json)") << '\n';
    std::error_code ec;
    AddFile(out, fs::read_symlink("/proc/self/exe", ec), "(tilehost)");
    for (fs::recursive_directory_iterator it(m_source, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().starts_with(".")) {
            // Hidden folders are not entered, so changes inside one such as .git do not cause a
            // new package.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec)) AddFile(out, it->path(), it->path().lexically_relative(m_source));
    }
    return out.str();
}

void SourceBuild::Update()
{
    // Taken before packaging, so a file edited meanwhile differs from the saved stamp and is
    // picked up by the next Update.
    const std::string stamp = Stamp();
    std::error_code ec;
    // The package's game.json must exist too, or a deleted package would pass as current on its
    // stamp alone.
    if (fs::is_regular_file(m_stampFile, ec) && fs::is_regular_file(m_packaged / "game.json", ec) &&
        engine::ReadFileText(m_stampFile) == stamp) {
        std::printf("tilehost run: %s is unchanged since it was packaged into %s; running the package\n",
                    m_source.c_str(), m_packaged.c_str());
        std::fflush(stdout);
        return;
    }
    // The old stamp goes first and the new one is written last. If PackageGame throws in between,
    // no stamp is left to vouch for a partial package.
    fs::remove(m_stampFile, ec);
    if (m_packagedOnce)
        std::printf("tilehost run: packaging %s again into %s\n", m_source.c_str(), m_packaged.c_str());
    else
        std::printf("tilehost run: %s is a source folder; packaging it into %s and running the package\n",
                    m_source.c_str(), m_packaged.c_str());
    std::fflush(stdout);
    PackageGame({m_source, m_packaged, m_scriptKey});
    m_packagedOnce = true;
    std::ofstream(m_stampFile, std::ios::binary) << stamp;
}

} // namespace tilehost::app
