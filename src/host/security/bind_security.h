#pragma once
// The script surface of the cipher and digest helpers.
namespace tilehost::lua {
class Registry;
}

namespace tilehost::host {

// Registers AESHelper, RSAHelper, hmacHelper and Crypto at the top of Host.
void BindSecurity(lua::Registry& r);

} // namespace tilehost::host
