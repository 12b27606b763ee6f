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
    return text.starts_with("PK\x03\x04") || text.starts_with("PK\x05\x06") ||
           text.find('\0') != std::string::npos;
}

bool Zip(const List& list, const Text& output, const Text& password, ZipCallback* callback)
{
    return ZipUtility::Zip(list ? &*list : nullptr, output.value_or(""), password.value_or(""), callback);
}

bool Unzip(const Text& input, const Text& output, const Text& password, UnzipCallback* callback)
{
    if (input && IsArchiveBytes(*input)) {
        std::vector<std::uint8_t> bytes(input->begin(), input->end());
        return ZipUtility::UnzipFile(&bytes, output.value_or(""), password.value_or(""), callback);
    }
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
        .Static("ZipByLua", [](const List& list, const Text& output, const Text& password,
                               ZipLuaCallback* callback) { return Zip(list, output, password, callback); })
        .StaticField("s_maxUnzipBytes", &ZipUtility::s_maxUnzipBytes)
        .StaticField("s_maxUnzipEntries", &ZipUtility::s_maxUnzipEntries)
        .Static("UnzipFile", &Unzip)
        .Static("UnzipFileByLua",
                [](const Text& input, const Text& output, const Text& password, UnzipLuaCallback* callback) {
                    return Unzip(input, output, password, callback);
                });
    r.Class<ZipEntry>("ZipUtility.ZipEntry")
        .ReadOnly("Name", &ZipEntry::Name)
        .ReadOnly("ModificationTime", &ZipEntry::ModificationTime)
        .ReadOnly("Size", &ZipEntry::Size)
        .ReadOnly("IsDirectory", &ZipEntry::IsDirectory);
    r.Class<ZipCallback>("ZipUtility.ZipCallback");
    r.Class<UnzipCallback>("ZipUtility.UnzipCallback");
    r.Class<ZipLuaCallback>("ZipUtility.ZipLuaCallback")
        .Base<ZipCallback>()
        .Constructor<>()
        .Field("OnPreZipCB", &ZipLuaCallback::OnPreZipCB)
        .Field("OnPostZipCB", &ZipLuaCallback::OnPostZipCB)
        .Field("OnFinishedCB", &ZipLuaCallback::OnFinishedCB);
    r.Class<UnzipLuaCallback>("ZipUtility.UnzipLuaCallback")
        .Base<UnzipCallback>()
        .Constructor<>()
        .Field("OnPreUnzipCB", &UnzipLuaCallback::OnPreUnzipCB)
        .Field("OnPostUnzipCB", &UnzipLuaCallback::OnPostUnzipCB)
        .Field("OnFinishedCB", &UnzipLuaCallback::OnFinishedCB);
}

} // namespace tilehost::host
