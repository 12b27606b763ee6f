#include "host/resources/ResManager.h"

#include "engine/core/Files.h"
#include "engine/assets/PackagedResources.h"
#include "engine/assets/Storage.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Error.h"
#include "engine/frame/Engine.h"
#include "engine/scene/ComponentRegistry.h"
#include "host/core/Common.h"
#include "host/resources/LoadLuaByWWW.h"

#include <algorithm>
#include <filesystem>

namespace tilehost::host {

std::string ResManager::RemotLuaUrl;
engine::Handle<ResManager> ResManager::m_instance;

ResManager* ResManager::GetInstance()
{
    if (m_instance.IsNull())
        m_instance = dynamic_cast<ResManager*>(Common::AddDOVGameObject("ResManager", "ResManager"));
    return m_instance.Get();
}

std::string ResManager::ScriptPath(const std::string& resName)
{
    std::string path = resName;
    std::replace(path.begin(), path.end(), '.', '/');
    return "LuaScripts/" + path + ".lua";
}

Bytes ResManager::LoadLua(const std::string& resName)
{
    const std::string relative = ScriptPath(resName);
    if (!RemotLuaUrl.empty()) {
        auto bytes = LuaWWWLoad::Instance().StarLoad(RemotLuaUrl + relative);
        if (!bytes) throw Error("script module '" + resName + "' not found at " + RemotLuaUrl + relative);
        return Common::RemoveBOMRetByte(std::move(*bytes));
    }

    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) throw Error("script module '" + resName + "': no engine is running");
    std::optional<Bytes> bytes;
    if (const engine::Storage* storage = engine->GetStorage()) {
        const std::filesystem::path update = storage->PersistentDataPath() + "/upd/" + relative;
        std::error_code ec;
        if (std::filesystem::is_regular_file(update, ec)) bytes = engine::ReadFileBytes(update);
    }
    if (!bytes) {
        if (const engine::PackagedResources* resources = engine->GetResources())
            if (auto asset = resources->LoadTextAsset(relative)) bytes = asset->Bytes();
    }
    if (!bytes) throw Error("script module '" + resName + "' not found (looked for " + relative + ")");
    auto plain = Encrypt::DeEnOneLua(*bytes);
    if (!plain)
        throw Error("script module '" + resName + "' not found: " + relative +
                    " is not enciphered with the script key");
    return Common::RemoveBOMRetByte(std::move(*plain));
}

void RegisterResourceComponents(engine::ComponentRegistry& registry)
{
    registry.Register<ResManager>("ResManager").Application().DisallowMultiple();
}

} // namespace tilehost::host
