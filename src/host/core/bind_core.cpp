// Script surface of Common: manager objects under "DOV", byte-order marks, UTF-8, URLs and the
// URL-safe Base64 form. Byte arrays travel as Lua strings.
#include "host/core/bind_core.h"

#include "engine/scene/Component.h"
#include "host/core/Common.h"
#include "lua/Registry.h"

namespace tilehost::host {

void BindCore(lua::Registry& r)
{
    r.Class<Uri>("Uri")
        .ReadOnly("Scheme", &Uri::Scheme)
        .ReadOnly("UserInfo", &Uri::UserInfo)
        .ReadOnly("Host", &Uri::Host)
        .ReadOnly("Port", &Uri::Port)
        .ReadOnly("AbsolutePath", &Uri::AbsolutePath)
        .ReadOnly("Query", &Uri::Query)
        .ReadOnly("Fragment", &Uri::Fragment)
        .Property("PathAndQuery", &Uri::PathAndQuery);

    r.Class<Common>("Common")
        .Static("AddDOVGameObject", &Common::AddDOVGameObject)
        .Static("GetBytesUTF8", [](const std::string& str) { return Common::GetBytesUTF8(str); })
        .Static("RemoveBOMRetString", [](const Bytes& buffer) { return Common::RemoveBOMRetString(buffer); })
        .Static("RemoveBOMRetByte", [](Bytes buffer) { return Common::RemoveBOMRetByte(std::move(buffer)); })
        .Static("GetPathAndQueryFromURL",
                [](const std::string& url) { return Common::GetPathAndQueryFromURL(url); })
        .Static("URLBase64Encode", [](const Bytes& bytes) { return Common::URLBase64Encode(bytes); })
        .Static("URLBase64Decode", [](const std::string& text) { return Common::URLBase64Decode(text); });
}

} // namespace tilehost::host
