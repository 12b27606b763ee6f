// Script surface of Common: manager objects under "DOV", byte-order marks, UTF-8, URLs and the
// URL-safe Base64 form. Byte arrays travel as Lua strings.
#include "host/core/bind_core.h"

#include "engine/scene/Component.h"
#include "host/core/Common.h"
#include "lua/Registry.h"

namespace tilehost::host {

// Builds each type in one chained expression, where a Doc call describes the entry registered just
// before it; a new entry therefore has to go in together with its Doc.
void BindCore(lua::Registry& r)
{
    // The type scripts get back from GetPathAndQueryFromURL. PathAndQuery is a member function, so
    // it is bound as a property and joins AbsolutePath and Query when called.
    r.Class<Uri>("Uri")
        .ReadOnly("Scheme", &Uri::Scheme)
        .Doc("the scheme in lower case (\"http\", \"https\", ...)")
        .ReadOnly("UserInfo", &Uri::UserInfo)
        .Doc("what comes before \"@\" in the authority")
        .ReadOnly("Host", &Uri::Host)
        .Doc("the host name or address")
        .ReadOnly("Port", &Uri::Port)
        .Doc("the port: the scheme's default when the URL names none, -1 when unknown")
        .ReadOnly("AbsolutePath", &Uri::AbsolutePath)
        .Doc("the path")
        .ReadOnly("Query", &Uri::Query)
        .Doc("the query with its \"?\", or empty")
        .ReadOnly("Fragment", &Uri::Fragment)
        .Doc("the fragment with its \"#\", or empty")
        .Property("PathAndQuery", &Uri::PathAndQuery)
        .Doc("AbsolutePath followed by Query");

    // AddDOVGameObject already takes std::string and is bound directly. The lambdas take
    // std::string or Bytes in place of the std::string_view and ByteView parameters, so the data
    // has an owner for the length of the call; the results own their data and do not point into
    // the argument. RemoveBOMRetByte takes its buffer by value and moves it on, which avoids
    // another copy.
    r.Class<Common>("Common")
        .Static("AddDOVGameObject", &Common::AddDOVGameObject)
        .Doc("objName, compName",
             "the component compName on the child objName of \"DOV\", both made when missing")
        .Static("GetBytesUTF8", [](const std::string& str) { return Common::GetBytesUTF8(str); })
        .Doc("str", "the UTF-8 bytes of str")
        .Static("RemoveBOMRetString", [](const Bytes& buffer) { return Common::RemoveBOMRetString(buffer); })
        .Doc("buffer", "the text of buffer without a leading byte-order mark")
        .Static("RemoveBOMRetByte", [](Bytes buffer) { return Common::RemoveBOMRetByte(std::move(buffer)); })
        .Doc("buffer", "the bytes of buffer without a leading byte-order mark")
        .Static("GetPathAndQueryFromURL",
                [](const std::string& url) { return Common::GetPathAndQueryFromURL(url); })
        .Doc("url", "url taken apart (scheme, host, port, path and query, ...)")
        .Static("URLBase64Encode", [](const Bytes& bytes) { return Common::URLBase64Encode(bytes); })
        .Doc("plainTextBytes", "URL-safe Base64 (\"-\", \"_\", no padding) of the bytes")
        .Static("URLBase64Decode", [](const std::string& text) { return Common::URLBase64Decode(text); })
        .Doc("secureUrlBase64", "the bytes of URL-safe (or standard) Base64 text");
}

} // namespace tilehost::host
