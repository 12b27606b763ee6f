/*
 * Resolves entry names and link targets purely as text, without looking at the disk. Both public
 * methods refuse drive names and then use Walk, which keeps a stack of segments that may never be
 * popped below the start.
 */
#include "host/resources/zip/ZipTargetPath.h"

#include <string>
#include <vector>

namespace tilehost::host {

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Appends the segments of `text` to `segments`; false when ".." climbs above the start.
bool Walk(std::string_view text, std::vector<std::string>& segments)
{
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSeparator(text[i]))
            ++i;
        std::size_t start = i;
        while (i < text.size() && !IsSeparator(text[i]))
            ++i;
        std::string_view segment = text.substr(start, i - start);
        // "a\..\b/" pushes a, pops it and pushes b; the last slash adds nothing. "a/../../b" finds
        // the stack empty at the second ".." and fails.
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            if (segments.empty()) return false;
            segments.pop_back();
            continue;
        }
        segments.emplace_back(segment);
    }
    return true;
}

bool StartsWithDrive(std::string_view text)
{
    // Leading separators are skipped because Walk drops them too; "/C:/x" counts as a drive.
    std::size_t i = 0;
    while (i < text.size() && IsSeparator(text[i]))
        ++i;
    return text.size() >= i + 2 && text[i + 1] == ':' &&
           ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'));
}

} // namespace

std::optional<std::filesystem::path> ZipTargetPath::Resolve(std::string_view entryName)
{
    std::vector<std::string> segments;
    if (StartsWithDrive(entryName) || !Walk(entryName, segments)) return std::nullopt;
    std::filesystem::path result;
    for (const auto& segment : segments)
        result /= segment;
    return result;
}

bool ZipTargetPath::LinkStaysInside(std::string_view entryName, std::string_view linkTarget)
{
    // An absolute target has to be refused here, as Walk would drop its leading slash.
    if (linkTarget.empty() || IsSeparator(linkTarget.front()) || StartsWithDrive(linkTarget)) return false;
    std::vector<std::string> segments;
    if (StartsWithDrive(entryName) || !Walk(entryName, segments) || segments.empty()) return false;
    // For "a/b/link" the walk starts from a/b: "../x" gives a/x, while "../../../x" fails.
    segments.pop_back(); // a link resolves from the folder that holds it
    return Walk(linkTarget, segments);
}

} // namespace tilehost::host
