/*
 * Packs a list of assets into one zip archive led by a JSON index of them. WriteBundle checks the
 * entry names, renders the index with BundleIndexJson, then feeds a ZipWriter working on a part
 * file that is renamed once the archive is closed. libzip reads the added buffers only while
 * closing, so the assets and the index bytes must stay alive and unchanged until Close returns.
 */
#include "engine/bundle/BundleWriter.h"

#include "engine/bundle/AssetBundle.h"
#include "engine/core/Ascii.h"
#include "engine/core/Error.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <zip.h>

#include <set>

namespace tilehost::engine {

namespace {

// 1980-01-01 00:00 local time is the zip format's first time; any fixed time does.
constexpr std::time_t kEntryTime = 315532800 + 12 * 3600;

// Judged by the text after the last dot, in either case: "UI/bg.PNG" gives "png" and is stored,
// while "bundle.json" or a name without a dot is deflated.
bool StoredAsIs(const std::string& entry)
{
    const auto dot = entry.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : ToLowerAscii(entry.substr(dot + 1));
    for (const char* packed : {"png", "jpg", "jpeg", "ogg", "mp3", "flac"})
        if (extension == packed) return true;
    return false;
}

// Owns one open libzip archive. Close commits it; destruction without a successful Close discards
// the pending entries, so an exception midway commits nothing.
class ZipWriter {
  public:
    explicit ZipWriter(const std::filesystem::path& file) : m_file(file)
    {
        int code = 0;
        // Truncating makes a part file left by an earlier run count as empty, so its old entries
        // cannot end up in this bundle.
        m_zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!m_zip) {
            // A failed open leaves no archive to ask for its error, so the code is turned into
            // text here, and copied before zip_error_fini frees it.
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            const std::string text = zip_error_strerror(&error);
            zip_error_fini(&error);
            throw Error("asset bundle " + file.string() + ": cannot be written: " + text);
        }
    }
    ~ZipWriter()
    {
        if (m_zip) zip_discard(m_zip);
    }

    void Add(const std::string& entry, const std::vector<std::uint8_t>& bytes)
    {
        // The final 0 leaves the buffer with the caller: libzip keeps the pointer and will not
        // free it.
        zip_source_t* source = zip_source_buffer(m_zip, bytes.data(), bytes.size(), 0);
        if (!source) Fail(entry);
        const zip_int64_t index = zip_file_add(m_zip, entry.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // zip_file_add takes over the source only when it succeeds, so a refused one has to be
            // freed here.
            zip_source_free(source);
            Fail(entry);
        }
        const auto i = static_cast<zip_uint64_t>(index);
        const bool stored = StoredAsIs(entry);
        // Without a fixed time libzip would stamp the entry with the current one, and two builds
        // of the same assets would differ.
        if (zip_set_file_compression(m_zip, i, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, stored ? 0 : 6) != 0 ||
            zip_file_set_mtime(m_zip, i, kEntryTime, 0) != 0)
            Fail(entry);
    }

    void Close()
    {
        if (zip_close(m_zip) != 0) Fail("(closing)");
        // A successful zip_close has freed the archive, so the destructor must not see the pointer
        // again. After a failure it stays set, for Fail to read the error and the destructor to
        // discard.
        m_zip = nullptr;
    }

  private:
    [[noreturn]] void Fail(const std::string& entry)
    {
        throw Error("asset bundle " + m_file.string() + ": entry \"" + entry + "\": " + zip_strerror(m_zip));
    }

    std::filesystem::path m_file;
    zip_t* m_zip = nullptr;
};

} // namespace

std::string BundleIndexJson(const std::string& name, const std::vector<BundleAsset>& assets)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("name");
    writer.String(name);
    writer.Key("assets");
    writer.StartArray();
    for (const auto& asset : assets) {
        writer.StartObject();
        writer.Key("name");
        writer.String(asset.name);
        writer.Key("kind");
        const std::string_view kind = AssetKindName(asset.kind);
        writer.String(kind.data(), static_cast<rapidjson::SizeType>(kind.size()));
        writer.Key("entry");
        writer.String(asset.entry);
        if (!asset.sheetEntry.empty()) {
            writer.Key("sheet");
            writer.String(asset.sheetEntry);
        }
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return {buffer.GetString(), buffer.GetSize()};
}

void WriteBundle(const std::filesystem::path& file, const std::string& name,
                 const std::vector<BundleAsset>& assets)
{
    // Seeded with the index's own name, so an asset whose entry claims that name is turned down as
    // a duplicate.
    std::set<std::string> entries = {AssetBundle::kIndexEntry};
    for (const auto& asset : assets)
        for (const std::string* entry : {&asset.entry, &asset.sheetEntry}) {
            // Only the sheet may be absent; an empty asset entry goes on to the name check.
            if (entry->empty() && entry == &asset.sheetEntry) continue;
            if (!IsPlainEntryName(*entry))
                throw Error("asset bundle " + file.string() + ": asset \"" + asset.name + "\": entry \"" +
                            *entry + "\" is not a plain relative name");
            // A sheet shared by several sprites is stored once.
            if (!entries.insert(*entry).second && entry != &asset.sheetEntry)
                throw Error("asset bundle " + file.string() + ": entry \"" + *entry + "\" is used twice");
        }

    const std::string index = BundleIndexJson(name, assets);
    // Declared outside the writer's block so that the bytes outlive Close.
    const std::vector<std::uint8_t> indexBytes(index.begin(), index.end());
    // The suffix is appended to the file name, so "out/lobby" is built as "out/lobby.part" in the
    // same folder and the rename stays within one filesystem.
    std::filesystem::path part = file;
    part += ".part";
    {
        ZipWriter writer(part);
        writer.Add(AssetBundle::kIndexEntry, indexBytes);
        // Two sprites that both name "UI/icons.json" add it once, with the first sprite's
        // sheetBytes; those of the second are not used.
        std::set<std::string> written;
        for (const auto& asset : assets) {
            writer.Add(asset.entry, asset.bytes);
            if (!asset.sheetEntry.empty() && written.insert(asset.sheetEntry).second)
                writer.Add(asset.sheetEntry, asset.sheetBytes);
        }
        // The archive is written out here, so the rename has to come after it.
        writer.Close();
    }
    std::error_code error;
    std::filesystem::rename(part, file, error);
    if (error) {
        std::filesystem::remove(part, error);
        throw Error("asset bundle " + file.string() + ": cannot be written: " + error.message());
    }
}

} // namespace tilehost::engine
