#pragma once
// The resource manager: the one component (on "DOV/ResManager") through which script modules
// are found and made runnable. A module comes from the update folder in the persistent data
// folder, else from the packaged resources, deciphered with the script key; while a remote
// address is set, from that address instead.
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "host/resources/Encrypt.h"

#include <string>

namespace tilehost::engine {
class ComponentRegistry;
}

namespace tilehost::host {

class ResManager : public engine::Behaviour {
  public:
    // When not empty, the address prefix from which every script module is fetched.
    static std::string RemotLuaUrl;

    // The instance, created under "DOV" on first use (and again if it was destroyed).
    static ResManager* GetInstance();

    // The module's runnable bytes. Throws tilehost::Error when the module is found nowhere.
    Bytes LoadLua(const std::string& resName);

    // "LuaScripts/" + the module name with "." as "/" + ".lua".
    static std::string ScriptPath(const std::string& resName);

  private:
    static engine::Handle<ResManager> m_instance;
};

void RegisterResourceComponents(engine::ComponentRegistry& registry);

} // namespace tilehost::host
