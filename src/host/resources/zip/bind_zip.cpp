/*
 * Exposes the zip utility to scripts, turning optional script values into the pointers and strings
 * that ZipUtility expects. Small adapters stand between the two: a nil list becomes a null
 * pointer, and a nil text becomes an empty string. Since a script passes an archive's path and its
 * bytes through the same string argument, the unzip adapter inspects the content to choose the
 * overload. BindZip then registers the adapters, the entry type and the callback classes, with the
 * Lua variants going through the same adapters as the plain ones.
 */
#include "host/resources/zip/bind_zip.h"

#include "host/resources/zip/ZipUtility.h"
#include "lua/Callable.h"
#include "lua/Registry.h"

#include <optional>
#include <string>
#include <vector>

namespace tilehost::host {

namespace {

using List = std::optional<std::vector<std::string>>;
using Text = std::optional<std::string>;

// Scripts hand archive paths and archive bytes alike as strings. Bytes of an archive begin with a
// zip record signature (a local header, or the end record of an empty archive); a path never
// does, nor does it hold a NUL byte.
bool IsArchiveBytes(const std::string& text)
{
    // The signatures are tested at the start only, while a NUL counts anywhere. Data with
    // something placed before its first zip record is therefore still taken as bytes if it holds a
    // NUL.
    return text.starts_with("PK\x03\x04") || text.starts_with("PK\x05\x06") ||
           text.find('\0') != std::string::npos;
}

// A nil list stays distinct from an empty one: nil arrives as a null pointer, an empty table as a
// pointer to an empty vector. A nil password means the same as an empty one.
bool Zip(const List& list, const Text& output, const Text& password, ZipCallback* callback)
{
    return ZipUtility::Zip(list ? &*list : nullptr, output.value_or(""), password.value_or(""), callback);
}

// The chosen overload also decides how errors surface. For a path, a damaged archive or wrong
// password is logged and gives false; for bytes it raises ZipError after OnFinished(false).
bool Unzip(const Text& input, const Text& output, const Text& password, UnzipCallback* callback)
{
    if (input && IsArchiveBytes(*input)) {
        // UnzipFile reads the bytes in place, so this copy has to live until the call returns,
        // which it does as a local of this block.
        std::vector<std::uint8_t> bytes(input->begin(), input->end());
        return ZipUtility::UnzipFile(&bytes, output.value_or(""), password.value_or(""), callback);
    }
    // The cast selects the byte array overload, which answers a null pointer with
    // OnFinished(false) and false, so a nil input still reaches the callback.
    if (!input)
        return ZipUtility::UnzipFile(static_cast<const std::vector<std::uint8_t>*>(nullptr),
                                     output.value_or(""), password.value_or(""), callback);
    return ZipUtility::UnzipFile(*input, output.value_or(""), password.value_or(""), callback);
}

} // namespace

void BindZip(lua::Registry& r)
{
    // The class first: the nested classes live in its table.
    r.Class<ZipUtility>("ZipUtility")
        .Static("Zip", &Zip)
        .Doc("fileOrDirectoryArray, outputPathName, password, zipCallback",
             "packs the files and folders into a new archive (an empty password: none); whether it worked")
        .Static("ZipByLua", [](const List& list, const Text& output, const Text& password,
                               ZipLuaCallback* callback) { return Zip(list, output, password, callback); })
        .Doc("fileOrDirectoryArray, outputPathName, password, zipCallback", "the same with a Lua callback")
        .StaticField("s_maxUnzipBytes", &ZipUtility::s_maxUnzipBytes)
        .Doc("the most bytes of file data one unzip writes (0: no limit)")
        .StaticField("s_maxUnzipEntries", &ZipUtility::s_maxUnzipEntries)
        .Doc("the most entries one unzip writes (0: no limit)")
        .Static("UnzipFile", &Unzip)
        .Doc("filePathNameOrBytes, outputPath, password, unzipCallback",
             "unpacks an archive file (or its bytes) into outputPath; whether it worked")
        .Static("UnzipFileByLua",
                [](const Text& input, const Text& output, const Text& password, UnzipLuaCallback* callback) {
                    // The callback is passed on as its UnzipCallback base, so path and bytes are
                    // told apart here just as in `UnzipFile`.
                    return Unzip(input, output, password, callback);
                })
        .Doc("filePathNameOrBytes, outputPath, password, unzipCallback", "the same with a Lua callback");
    // The dotted name places the class inside the ZipUtility table. Its fields are read-only, so a
    // callback can inspect an entry but not redirect it by renaming.
    r.Class<ZipEntry>("ZipUtility.ZipEntry")
        .ReadOnly("Name", &ZipEntry::Name)
        .Doc("the entry's name in the archive")
        .ReadOnly("ModificationTime", &ZipEntry::ModificationTime)
        .Doc("the entry's time stamp, seconds since the epoch")
        .ReadOnly("Size", &ZipEntry::Size)
        .Doc("the entry's size in bytes, unpacked (0 for folders)")
        .ReadOnly("IsDirectory", &ZipEntry::IsDirectory)
        .Doc("whether the entry is a folder");
    // The two base classes are registered without a constructor; the Lua variants below name them
    // as their bases and are the ones given a constructor.
    r.Class<ZipCallback>("ZipUtility.ZipCallback");
    r.Class<UnzipCallback>("ZipUtility.UnzipCallback");
    r.Class<ZipLuaCallback>("ZipUtility.ZipLuaCallback")
        .Base<ZipCallback>()
        .Constructor<>()
        .Doc("zip callbacks whose fields scripts set to functions")
        .Field("OnPreZipCB", &ZipLuaCallback::OnPreZipCB)
        .Doc("(entry)",
             "asked before each entry is packed; false skips it (a folder with everything below it)")
        .Field("OnPostZipCB", &ZipLuaCallback::OnPostZipCB)
        .Doc("(entry)", "told after each entry is packed")
        .Field("OnFinishedCB", &ZipLuaCallback::OnFinishedCB)
        .Doc("(success)", "told once at the end whether it worked");
    // Has the same shape as the zip callbacks, but a false from `OnPreUnzipCB` skips just that one
    // entry: refusing a folder does not skip the files below it, which are asked about separately.
    r.Class<UnzipLuaCallback>("ZipUtility.UnzipLuaCallback")
        .Base<UnzipCallback>()
        .Constructor<>()
        .Doc("unzip callbacks whose fields scripts set to functions")
        .Field("OnPreUnzipCB", &UnzipLuaCallback::OnPreUnzipCB)
        .Doc("(entry)", "asked before each entry is written; false skips it")
        .Field("OnPostUnzipCB", &UnzipLuaCallback::OnPostUnzipCB)
        .Doc("(entry)", "told after each file (never a folder) is extracted")
        .Field("OnFinishedCB", &UnzipLuaCallback::OnFinishedCB)
        .Doc("(success)", "told once at the end whether it worked");
}

} // namespace tilehost::host
