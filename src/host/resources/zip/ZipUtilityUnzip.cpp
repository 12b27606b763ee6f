// The unpacking half of ZipUtility.
#include "engine/core/Log.h"
#include "host/resources/zip/ZipExtractor.h"
#include "host/resources/zip/ZipStreamSource.h"
#include "host/resources/zip/ZipUtility.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

namespace tilehost::host {

namespace fs = std::filesystem;

namespace {

// Lets every exit path report its result without testing for a callback first.
void Report(UnzipCallback* callback, bool result)
{
    if (callback) callback->OnFinished(result);
}

using Archive = std::unique_ptr<zip_t, void (*)(zip_t*)>;

// What the central directory claims, against the limits; the reason to refuse, or empty.
std::string OverLimits(zip_t* archive)
{
    // libzip gives -1 for a null archive, so the count is raised to at least 0 before the unsigned
    // cast; otherwise -1 would become an enormous count.
    const auto count = static_cast<std::uint64_t>(std::max<zip_int64_t>(zip_get_num_entries(archive, 0), 0));
    const std::uint64_t maxEntries = ZipUtility::s_maxUnzipEntries, maxBytes = ZipUtility::s_maxUnzipBytes;
    if (maxEntries > 0 && count > maxEntries)
        return "the archive holds " + std::to_string(count) + " entries, more than the limit of " +
               std::to_string(maxEntries) + " (ZipUtility.s_maxUnzipEntries)";
    std::uint64_t claimed = 0;
    // With a byte limit of 0 the loop never runs, so only the entry limit can refuse the archive.
    for (std::uint64_t i = 0; i < count && maxBytes > 0; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // An entry whose size is not recorded adds nothing to the claimed total and cannot cause a
        // refusal here.
        if (zip_stat_index(archive, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) continue;
        // Each size is capped at one past the limit, which is already enough to refuse. With a
        // limit of 100, entries of 60 and 50 add up to 110 and are refused, while a single entry
        // claiming 5000 counts as 101.
        claimed += std::min<std::uint64_t>(st.size, maxBytes + 1); // never wraps
        if (claimed > maxBytes)
            return "the archive's entries hold more than the limit of " + std::to_string(maxBytes) +
                   " bytes (ZipUtility.s_maxUnzipBytes)";
    }
    return {};
}

} // namespace

// Runs in a fixed order: prepare the output folder, open the archive, check its claims, then
// extract entry by entry. Each return, and each ZipError thrown here, goes through `finish`
// exactly once. An unusable output folder or a refused archive gives false, while an unreadable
// archive raises ZipError.
bool ZipUtility::UnzipSource(zip_source_t* _source, const std::string& _outputPath,
                             const std::string& _password, UnzipCallback* _unzipCallback, bool& _finished)
{
    auto finish = [&](bool result) {
        // Set before the callback runs, so that if OnFinished itself throws, a caller checking the
        // flag does not report a second time.
        _finished = true;
        Report(_unzipCallback, result);
        return result;
    };
    // Owns the source until the archive takes it over, so the early returns and throws below still
    // free it.
    std::unique_ptr<zip_source_t, void (*)(zip_source_t*)> source(_source, zip_source_free);
    fs::path root;
    try {
        fs::create_directories(_outputPath);
        // The path must exist before `canonical` can resolve it, hence the folder is created
        // first. The extractor then works from an absolute root without links or ".." parts.
        root = fs::canonical(_outputPath);
    } catch (const std::exception& e) {
        engine::LogError(std::string("[ZipUtility.UnzipFile]: ") + e.what());
        return finish(false);
    }

    zip_error_t error;
    zip_error_init(&error);
    // ZIP_CHECKCONS makes libzip compare the central directory with the local headers and refuse
    // an archive where they disagree. When opening fails, the source still belongs to this
    // function.
    zip_t* opened = zip_open_from_source(source.get(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!opened) {
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        // The source is let go before OnFinished, so the callback runs with the archive's input
        // already released. The error text was copied beforehand.
        source.reset();
        finish(false);
        throw ZipError("not a readable zip archive: " + text);
    }
    zip_error_fini(&error);
    source.release(); // the archive frees it
    // Closing with `zip_discard` drops the archive without writing anything back, and it also
    // frees the source.
    Archive archive(opened, zip_discard);
    if (!_password.empty()) zip_set_default_password(opened, _password.c_str());

    // Checked before the extractor exists, so a refusal leaves at most the empty output folder
    // behind.
    if (const std::string refusal = OverLimits(opened); !refusal.empty()) {
        engine::LogError("[ZipUtility.UnzipFile]: " + refusal + "; nothing was extracted");
        archive.reset();
        return finish(false);
    }
    try {
        ZipExtractor extractor(opened, root, s_maxUnzipBytes);
        zip_int64_t count = zip_get_num_entries(opened, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            auto index = static_cast<zip_uint64_t>(i);
            zip_stat_t st;
            zip_stat_init(&st);
            // Unlike in OverLimits, an entry that cannot be read here ends the whole unzip with a
            // ZipError.
            if (zip_stat_index(opened, index, 0, &st) != 0)
                throw ZipError(std::string("damaged archive: ") + zip_strerror(opened));
            std::string name = (st.valid & ZIP_STAT_NAME) && st.name ? st.name : "";
            // Nameless entries are passed over; this also keeps `name.back()` below from being
            // called on an empty string.
            if (name.empty()) continue;
            // A trailing slash is what marks a folder: "maps/" is one, "maps/a.png" is a file. A
            // missing time or size becomes 0.
            ZipEntry entry{name, (st.valid & ZIP_STAT_MTIME) ? st.mtime : 0,
                           (st.valid & ZIP_STAT_SIZE) ? st.size : 0, name.back() == '/'};
            // A skipped entry has still counted towards the limits, since those were checked over
            // the entire archive.
            if (_unzipCallback && !_unzipCallback->OnPreUnzip(entry)) continue;
            switch (extractor.Extract(index, entry)) {
            // One failed entry stops the unzip. Entries extracted before it are not removed by
            // this loop.
            case ZipExtractor::Result::Failed:
                archive.reset();
                return finish(false);
            case ZipExtractor::Result::File:
                if (_unzipCallback) _unzipCallback->OnPostUnzip(entry);
                break;
            case ZipExtractor::Result::Folder:
                break;
            }
        }
    } catch (const ZipError&) {
        // The archive is closed before the report here too, and the exception then goes on to the
        // caller. The file path form catches it, the stream and byte forms let it through.
        archive.reset();
        finish(false);
        throw;
    }
    archive.reset();
    // Also reached by an archive without entries, or one whose entries were all skipped by the
    // callback.
    return finish(true);
}

bool ZipUtility::UnzipFile(std::unique_ptr<std::istream> _inputStream, const std::string& _outputPath,
                           const std::string& _password, UnzipCallback* _unzipCallback)
{
    // Missing arguments are reported as a plain false, not as a ZipError.
    if (!_inputStream || _outputPath.empty()) {
        Report(_unzipCallback, false);
        return false;
    }
    zip_source_t* source = nullptr;
    try {
        source = ZipStreamSource::Create(std::move(_inputStream));
    } catch (const ZipError&) {
        Report(_unzipCallback, false);
        throw;
    }
    // UnzipSource needs the flag, but this form has no later handler that would consult it.
    bool finished = false;
    return UnzipSource(source, _outputPath, _password, _unzipCallback, finished);
}

bool ZipUtility::UnzipFile(const std::vector<std::uint8_t>* _fileBytes, const std::string& _outputPath,
                           const std::string& _password, UnzipCallback* _unzipCallback)
{
    // Only a null pointer is refused here; an empty byte array goes on to libzip.
    if (!_fileBytes || _outputPath.empty()) {
        Report(_unzipCallback, false);
        return false;
    }
    // The bytes are read in place; they outlive the call.
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which stays the caller's.
    zip_source_t* source = zip_source_buffer_create(_fileBytes->data(), _fileBytes->size(), 0, &error);
    if (!source) {
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        Report(_unzipCallback, false);
        throw ZipError("cannot read the archive bytes: " + text);
    }
    zip_error_fini(&error);
    bool finished = false;
    return UnzipSource(source, _outputPath, _password, _unzipCallback, finished);
}

bool ZipUtility::UnzipFile(const std::string& _filePathName, const std::string& _outputPath,
                           const std::string& _password, UnzipCallback* _unzipCallback)
{
    if (_filePathName.empty() || _outputPath.empty()) {
        Report(_unzipCallback, false);
        return false;
    }
    // Declared outside the `try` so that the handler can see whether OnFinished has already been
    // called.
    bool finished = false;
    try {
        std::FILE* file = std::fopen(_filePathName.c_str(), "rb");
        if (!file) throw std::system_error(errno, std::generic_category(), "cannot open " + _filePathName);
        zip_error_t error;
        zip_error_init(&error);
        // Start 0 and length -1 cover the whole file. Once created, the source owns `file` and
        // closes it when freed; only on failure must it be closed here.
        zip_source_t* source = zip_source_filep_create(file, 0, -1, &error);
        if (!source) {
            std::fclose(file);
            std::string text = zip_error_strerror(&error);
            zip_error_fini(&error);
            throw ZipError("cannot read " + _filePathName + ": " + text);
        }
        zip_error_fini(&error);
        return UnzipSource(source, _outputPath, _password, _unzipCallback, finished);
    } catch (const std::exception& e) {
        engine::LogError(std::string("[ZipUtility.UnzipFile]: ") + e.what());
        // A file that cannot be opened fails before UnzipSource runs, so it is reported here. A
        // ZipError from UnzipSource arrives with `finished` already true and must not be reported
        // twice.
        if (!finished) Report(_unzipCallback, false);
        return false;
    }
}

bool ZipUtility::UnzipFileByLua(const std::string& _filePathName, const std::string& _outputPath,
                                const std::string& _password, UnzipLuaCallback* _unzipCallback)
{
    // The Lua callback converts to its UnzipCallback base, so both forms share one path.
    return UnzipFile(_filePathName, _outputPath, _password, _unzipCallback);
}

bool ZipUtility::UnzipFileByLua(const std::vector<std::uint8_t>* _fileBytes, const std::string& _outputPath,
                                const std::string& _password, UnzipLuaCallback* _unzipCallback)
{
    return UnzipFile(_fileBytes, _outputPath, _password, _unzipCallback);
}

} // namespace tilehost::host
