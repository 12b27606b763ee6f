#pragma once
// Script surface of the platform bridge: AndroidPlatform, IosPlatform, PlatformManager and
// PlatformResponse.
namespace tilehost::lua {
class Registry;
}

namespace tilehost::host {
void BindPlatform(lua::Registry& r);
}
