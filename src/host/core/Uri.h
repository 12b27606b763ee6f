#pragma once
// An absolute URI split into its parts, as the host reads server and download addresses.
#include <string>
#include <string_view>

namespace tilehost::host {

// Scheme and host are lower case; path, query and fragment are percent-escaped where the text
// held characters a URI may not carry, and the path of an address with a host has no "." or ".."
// segments.
struct Uri {
    std::string Scheme;
    std::string UserInfo;
    std::string Host; // without the brackets of an IPv6 literal
    int Port = -1;    // the scheme's default when the URL names none; -1 when unknown
    std::string AbsolutePath;
    std::string Query;    // with its leading "?", or empty
    std::string Fragment; // with its leading "#", or empty

    std::string PathAndQuery() const { return AbsolutePath + Query; }

    // Throws tilehost::Error when the text is not an absolute URI.
    static Uri Parse(std::string_view url);
};

} // namespace tilehost::host
