#pragma once
// The script surface of the network manager and its HTTP responses.
namespace tilehost::lua {
class Registry;
}

namespace tilehost::host {

// Registers NetManagerCS (a subclass of QuinceClient, registered before it), NetManagerCSResp and
// NetManagerCoroutine at the top of Host.
void BindNetManager(lua::Registry& r);

} // namespace tilehost::host
