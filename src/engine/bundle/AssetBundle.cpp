/*
 * Opens a zip archive as a bundle, checks its index and decodes assets on demand. OpenFile and
 * OpenBytes differ in how libzip gets the archive; both then run ReadIndex, which fills m_assets
 * in index order and m_byName with positions in it. LoadAsset serves names from m_loaded or sends
 * them through Decode and ReadEntry; names the index lacks are tried as sprites of a sheet, kept
 * in m_sheets. Unload empties both caches and drops the archive, after which loads return nothing
 * while the list of names stays.
 */
#include "engine/bundle/AssetBundle.h"

#include "engine/assets/JsonFields.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/core/Error.h"
#include "engine/scene/ObjectTemplate.h"

#include <zip.h>

namespace tilehost::engine {

struct AssetBundle::Archive {
    std::vector<std::uint8_t> bytes; // the archive in memory, when opened from bytes
    zip_t* zip = nullptr;
    ~Archive()
    {
        // This body runs before the members are destroyed, so the archive is let go while bytes,
        // which libzip reads in place, still exists. zip_discard closes without writing anything
        // back.
        if (zip) zip_discard(zip);
    }
};

namespace {

std::string ZipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

} // namespace

bool IsPlainEntryName(std::string_view entry)
{
    if (entry.empty() || entry.front() == '/' || entry.back() == '/') return false;
    // A NUL would cut the name short at the c_str() calls that look entries up, so the name
    // checked and the name found could differ.
    if (entry.find('\\') != std::string_view::npos || entry.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // Takes one part per turn: "a/../b" yields "a" and then "..", which is refused. The last part
    // ends at entry.size(), which puts start one past it and ends the loop.
    while (start <= entry.size()) {
        std::size_t end = entry.find('/', start);
        if (end == std::string_view::npos) end = entry.size();
        const std::string_view part = entry.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

AssetBundle::AssetBundle(std::string origin, std::unique_ptr<Archive> archive)
    : m_origin(std::move(origin)), m_archive(std::move(archive))
{
}

AssetBundle::~AssetBundle() = default;

std::shared_ptr<AssetBundle> AssetBundle::OpenFile(const std::filesystem::path& file)
{
    auto archive = std::make_unique<Archive>();
    int code = 0;
    archive->zip = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive->zip)
        throw Error("asset bundle " + file.string() + ": does not open: " + ZipErrorText(code));
    std::shared_ptr<AssetBundle> bundle(new AssetBundle(file.string(), std::move(archive)));
    bundle->ReadIndex();
    return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::OpenBytes(std::vector<std::uint8_t> bytes, std::string origin)
{
    auto archive = std::make_unique<Archive>();
    archive->bytes = std::move(bytes);
    zip_error_t error;
    zip_error_init(&error);
    // The bytes are already in the Archive, their final place, when libzip is given their address;
    // the 0 tells it not to free them.
    zip_source_t* source = zip_source_buffer_create(archive->bytes.data(), archive->bytes.size(), 0, &error);
    if (source) archive->zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive->zip) {
        // libzip takes over the source only when the open succeeds; after a failure it is still
        // ours to free.
        if (source) zip_source_free(source);
        const std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw Error("asset bundle " + origin + ": does not open: " + text);
    }
    zip_error_fini(&error);
    std::shared_ptr<AssetBundle> bundle(new AssetBundle(std::move(origin), std::move(archive)));
    bundle->ReadIndex();
    return bundle;
}

// Reads a whole entry, refusing it by its stated data before memory is taken for it: presence,
// encryption, compression method and size. What is then unpacked must match the stated size
// exactly. The archive must still be open, which LoadAsset checks through IsUnloaded.
std::vector<std::uint8_t> AssetBundle::ReadEntry(const std::string& entry, std::uint64_t limit) const
{
    const std::string where = "asset bundle " + m_origin + ": entry \"" + entry + "\"";
    const zip_int64_t index = zip_name_locate(m_archive->zip, entry.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0) throw Error(where + " is not in the archive");
    zip_stat_t stat;
    if (zip_stat_index(m_archive->zip, static_cast<zip_uint64_t>(index), 0, &stat) != 0)
        throw Error(where + ": " + zip_strerror(m_archive->zip));
    // Refused before opening: libzip leaks on methods it cannot read, and nothing of ours
    // writes them.
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
        throw Error(where + " is encrypted");
    if ((stat.valid & ZIP_STAT_COMP_METHOD) && stat.comp_method != ZIP_CM_STORE &&
        stat.comp_method != ZIP_CM_DEFLATE)
        throw Error(where + " uses an unsupported compression method");
    if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > limit)
        throw Error(where + " is larger than " + std::to_string(limit) + " bytes");

    std::unique_ptr<zip_file_t, ZipFileClose> file(
        zip_fopen_index(m_archive->zip, static_cast<zip_uint64_t>(index), 0));
    if (!file) throw Error(where + " does not open: " + zip_strerror(m_archive->zip));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.size));
    zip_uint64_t done = 0;
    // zip_fread may return fewer bytes than asked for, so it is called until the stated size is
    // filled; 0 before that means the data ran out.
    while (done < stat.size) {
        const zip_int64_t n = zip_fread(file.get(), bytes.data() + done, stat.size - done);
        if (n < 0) throw Error(where + " is damaged: " + zip_file_strerror(file.get()));
        if (n == 0)
            throw Error(where + " is shorter than its stated " + std::to_string(stat.size) + " bytes");
        done += static_cast<zip_uint64_t>(n);
    }
    // Reading one byte past the stated size finds surplus data, and takes libzip to the end of the
    // entry, where it compares the checksum and reports a mismatch as an error.
    std::uint8_t extra;
    const zip_int64_t more = zip_fread(file.get(), &extra, 1);
    if (more < 0) throw Error(where + " is damaged: " + zip_file_strerror(file.get()));
    if (more > 0) throw Error(where + " is longer than its stated " + std::to_string(stat.size) + " bytes");
    return bytes;
}

// Works in two passes: the first builds m_assets and m_byName from the index without unpacking
// asset data, the second reads the start of each listed entry. A failure throws, and the open
// function then drops the half-filled bundle and closes its archive.
void AssetBundle::ReadIndex()
{
    const std::string where = "asset bundle " + m_origin;
    const zip_int64_t count = zip_get_num_entries(m_archive->zip, 0);
    const char* first = count > 0 ? zip_get_name(m_archive->zip, 0, ZIP_FL_ENC_RAW) : nullptr;
    if (first == nullptr || std::string_view(first) != kIndexEntry)
        throw Error(where + ": the first entry must be " + kIndexEntry);
    const auto indexBytes = ReadEntry(kIndexEntry, kMaxIndexSize);
    const rapidjson::Document index = ParseJsonDocument(
        std::string_view(reinterpret_cast<const char*>(indexBytes.data()), indexBytes.size()),
        where + " " + kIndexEntry);
    const std::string in = where + " " + kIndexEntry;
    json::CheckObject(index, in);
    SetName(json::String(json::Require(index, "name", in), in + " \"name\""));
    const auto list = json::Array(json::Require(index, "assets", in), in + " \"assets\"");
    if (list.Size() > kMaxAssets) throw Error(in + ": more than " + std::to_string(kMaxAssets) + " assets");

    for (const auto& item : list) {
        const std::string what = in + ": asset #" + std::to_string(m_assets.size());
        json::CheckObject(item, what);
        AssetInfo info;
        info.name = json::String(json::Require(item, "name", what), what + " \"name\"");
        const std::string kind = json::String(json::Require(item, "kind", what), what + " \"kind\"");
        const auto parsed = ParseAssetKind(kind);
        if (!parsed) throw Error(what + ": unknown kind \"" + kind + "\"");
        info.kind = *parsed;
        info.entry = json::String(json::Require(item, "entry", what), what + " \"entry\"");
        info.sheet = json::OptionalString(item, "sheet", what).value_or("");
        if (info.name.empty()) throw Error(what + ": empty name");
        // An empty sheet means none and is skipped; an empty entry goes on to IsPlainEntryName,
        // which refuses it. Addresses are compared, so the two fields are told apart even when
        // both are empty.
        for (const std::string* entry : {&info.entry, &info.sheet}) {
            if (entry->empty() && entry == &info.sheet) continue;
            if (!IsPlainEntryName(*entry) || *entry == kIndexEntry)
                throw Error(what + " \"" + info.name + "\": entry \"" + *entry +
                            "\" is not a plain name inside the archive");
            if (zip_name_locate(m_archive->zip, entry->c_str(), ZIP_FL_ENC_RAW) < 0)
                throw Error(what + " \"" + info.name + "\": entry \"" + *entry + "\" is missing");
        }
        if (!info.sheet.empty() && info.kind != AssetKind::Sprite)
            throw Error(what + " \"" + info.name + "\": only sprites have a sheet");
        if (!m_byName.emplace(info.name, m_assets.size()).second)
            throw Error(what + ": the name \"" + info.name + "\" is listed twice");
        m_assets.push_back(std::move(info));
    }
    // Each entry must start like its kind (a lying index fails here, not at the first load).
    for (const auto& info : m_assets) {
        const zip_int64_t entryIndex = zip_name_locate(m_archive->zip, info.entry.c_str(), ZIP_FL_ENC_RAW);
        std::unique_ptr<zip_file_t, ZipFileClose> file(
            zip_fopen_index(m_archive->zip, static_cast<zip_uint64_t>(entryIndex), 0));
        std::uint8_t head[64];
        // An entry shorter than the buffer gives fewer bytes and only those are looked at; one
        // that did not open takes the same error path as a failed read.
        const zip_int64_t n = file ? zip_fread(file.get(), head, sizeof head) : -1;
        if (n < 0) throw Error(in + ": entry \"" + info.entry + "\" does not read");
        if (!StartsLikeKind(info.kind, std::span<const std::uint8_t>(head, static_cast<std::size_t>(n))))
            throw Error(in + ": asset \"" + info.name + "\" is listed as " +
                        std::string(AssetKindName(info.kind)) + " but entry \"" + info.entry +
                        "\" is not one");
    }
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const
{
    std::vector<std::string> names;
    names.reserve(m_assets.size());
    for (const auto& info : m_assets)
        names.push_back(info.name);
    return names;
}

std::optional<std::string> AssetBundle::FirstAssetName() const
{
    if (m_assets.empty()) return std::nullopt;
    return m_assets.front().name;
}

std::shared_ptr<Asset> AssetBundle::LoadAsset(std::string_view name)
{
    // Decode needs the open archive, and m_byName outlives Unload, so this test must come before
    // the lookup.
    if (IsUnloaded()) return nullptr;
    auto it = m_byName.find(std::string(name));
    if (it == m_byName.end()) return LoadSheetSprite(name);
    const AssetInfo& info = m_assets[it->second];
    if (auto loaded = m_loaded.find(info.name); loaded != m_loaded.end()) return loaded->second;
    try {
        auto asset = Decode(info);
        // Stored only after decoding worked, so a load that threw is tried afresh next time.
        m_loaded.emplace(info.name, asset);
        return asset;
    } catch (const Error& error) {
        throw Error("asset bundle " + m_origin + ": asset \"" + info.name + "\": " + error.what());
    }
}

// Without a sheet the bytes become one object. With one, the texture and the sheet text become a
// list of sprites: the whole list goes into m_sheets, and its first sprite is returned for
// LoadAsset to store as the asset itself.
std::shared_ptr<Asset> AssetBundle::Decode(const AssetInfo& info)
{
    const auto bytes = ReadEntry(info.entry, kMaxEntrySize);
    if (info.sheet.empty()) return DecodeAsset(info.kind, info.name, bytes);
    const auto sheetBytes = ReadEntry(info.sheet, kMaxIndexSize);
    auto sprites =
        SpritesOf(info.name, Texture::Decode(info.name, bytes),
                  std::string_view(reinterpret_cast<const char*>(sheetBytes.data()), sheetBytes.size()));
    auto first = sprites.front();
    m_sheets[info.name] = std::move(sprites);
    return first;
}

// "sheet/sprite": the sprite of that name in the sheet of the sprite asset "sheet".
std::shared_ptr<Asset> AssetBundle::LoadSheetSprite(std::string_view name)
{
    // Split at the last slash: in "UI/tiles/11" it is at 8, giving owner "UI/tiles" and sprite
    // "11". A slash at either end would leave one of them empty. A sprite whose own name holds a
    // slash is not reached this way.
    const std::size_t slash = name.rfind('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == name.size()) return nullptr;
    auto owner = m_byName.find(std::string(name.substr(0, slash)));
    if (owner == m_byName.end() || m_assets[owner->second].sheet.empty()) return nullptr;
    const std::string& ownerName = m_assets[owner->second].name;
    // Called for its effect: on first use it fills m_sheets for the owner. It does not come back
    // here, as the owner's name is in m_byName.
    LoadAsset(ownerName);
    const std::string_view spriteName = name.substr(slash + 1);
    for (const auto& sprite : m_sheets[ownerName])
        if (sprite->Name() == spriteName) return sprite;
    return nullptr;
}

std::vector<std::shared_ptr<Sprite>> AssetBundle::LoadSheetSprites(std::string_view name)
{
    auto it = m_byName.find(std::string(name));
    if (it == m_byName.end() || m_assets[it->second].kind != AssetKind::Sprite) return {};
    // After Unload the name is still known but LoadAsset returns null, which ends here as an empty
    // list.
    auto first = std::dynamic_pointer_cast<Sprite>(LoadAsset(name));
    if (!first) return {};
    if (auto sheet = m_sheets.find(m_assets[it->second].name); sheet != m_sheets.end()) return sheet->second;
    return {first};
}

std::shared_ptr<Asset> AssetBundle::LoadFirstAsset()
{
    if (m_assets.empty()) return nullptr;
    return LoadAsset(m_assets.front().name);
}

std::vector<std::shared_ptr<Asset>> AssetBundle::LoadedAssets() const
{
    std::vector<std::shared_ptr<Asset>> assets;
    // Walks the index rather than m_loaded, which has no defined order, so the result follows the
    // bundle's list.
    for (const auto& info : m_assets) {
        auto it = m_loaded.find(info.name);
        if (it == m_loaded.end()) continue;
        assets.push_back(it->second);
        // The sheet's first sprite is the asset itself.
        if (auto sheet = m_sheets.find(info.name); sheet != m_sheets.end())
            assets.insert(assets.end(), std::next(sheet->second.begin()), sheet->second.end());
    }
    return assets;
}

std::vector<std::shared_ptr<Asset>> AssetBundle::Unload(bool unloadAllLoadedObjects)
{
    std::vector<std::shared_ptr<Asset>> kept = LoadedAssets();
    if (unloadAllLoadedObjects) {
        for (auto& asset : kept)
            asset->Destroy();
        kept.clear();
    }
    m_loaded.clear();
    m_sheets.clear();
    // From here IsUnloaded is true. m_assets and m_byName stay, so names can still be listed after
    // the archive is closed.
    m_archive.reset();
    MarkDestroyed();
    return kept;
}

} // namespace tilehost::engine
