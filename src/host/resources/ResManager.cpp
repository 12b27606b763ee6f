/*
 * Finds a script module by name and returns its plain bytes with the place they came from.
 * LoadLuaSource maps the name to a path with ScriptPath; if RemotLuaUrl is set, the remote copy is
 * the only one considered. Otherwise it tries the update folder, the packaged resources and the
 * source folder, in that order. Files from the first two are deciphered with the shared script
 * key, the others are taken as plain, and a byte order mark is removed in each case.
 */
#include "host/resources/ResManager.h"

#include "engine/assets/PackagedResources.h"
#include "engine/assets/Storage.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Error.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/frame/Engine.h"
#include "engine/scene/ComponentRegistry.h"
#include "host/core/Common.h"
#include "host/resources/LoadLuaByWWW.h"

#include <algorithm>
#include <filesystem>

namespace tilehost::host {

std::string ResManager::RemotLuaUrl;
engine::Handle<ResManager> ResManager::m_instance;
std::filesystem::path ResManager::s_sourceFolder;
bool ResManager::s_toldSourceFolder = false;

ResManager* ResManager::GetInstance()
{
    // The component is made on first use. The cast yields null if what was added is not a
    // ResManager, and then the next call tries again.
    if (m_instance.IsNull())
        m_instance = dynamic_cast<ResManager*>(Common::AddDOVGameObject("ResManager", "ResManager"));
    return m_instance.Get();
}

std::string ResManager::ScriptPath(const std::string& resName)
{
    std::string path = resName;
    // Each dot becomes a slash: "game.Lobby" gives "LuaScripts/game/Lobby.lua". Names come without
    // the extension, since "Lobby.lua" would give "LuaScripts/Lobby/lua.lua".
    std::replace(path.begin(), path.end(), '.', '/');
    return "LuaScripts/" + path + ".lua";
}

Bytes ResManager::LoadLua(const std::string& resName)
{
    return LoadLuaSource(resName).bytes;
}

namespace {
std::string KeyDescription()
{
    return Encrypt::keyOrigin.empty() ? "the script key" : "the script key from " + Encrypt::keyOrigin;
}
} // namespace

ResManager::ScriptSource ResManager::LoadLuaSource(const std::string& resName)
{
    const std::string relative = ScriptPath(resName);
    if (!RemotLuaUrl.empty()) {
        // Joined without a separator, so RemotLuaUrl has to end in its own slash.
        auto bytes = LuaWWWLoad::Instance().StarLoad(RemotLuaUrl + relative);
        if (!bytes) throw Error("script module '" + resName + "' not found at " + RemotLuaUrl + relative);
        // The name returned here leaves out the time stamp added for the request, so it is the
        // same on every load.
        return {Common::RemoveBOMRetByte(std::move(*bytes)), RemotLuaUrl + relative};
    }

    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) throw Error("script module '" + resName + "': no engine is running");
    // bytes, file and where are set together by whichever place has the file; the decipher error
    // and the final return rely on that.
    std::optional<Bytes> bytes;
    std::filesystem::path file;
    const char* where = nullptr;
    if (const engine::Storage* storage = engine->GetStorage()) {
        const std::filesystem::path update = storage->PersistentDataPath() + "/upd/" + relative;
        std::error_code ec;
        // With an error_code, a path that cannot be examined counts as absent and the search goes
        // on. A file present here wins over the packaged one.
        if (std::filesystem::is_regular_file(update, ec)) {
            bytes = engine::ReadFileBytes(update);
            file = update;
            where = "the update folder";
        }
    }
    if (!bytes) {
        if (const engine::PackagedResources* resources = engine->GetResources())
            if (auto found = resources->Find(relative)) {
                bytes = engine::ReadFileBytes(*found);
                file = *found;
                where = "the packaged resources";
            }
    }
    // Reached only when neither enciphered place had the module. This branch returns by itself
    // because its text must not go through the decipher step.
    if (!bytes && !s_sourceFolder.empty()) {
        // The source file of "LuaScripts/game/Lobby.lua" is game/Lobby.lua, plain.
        const std::filesystem::path source =
            s_sourceFolder / relative.substr(std::string("LuaScripts/").size());
        std::error_code ec;
        if (std::filesystem::is_regular_file(source, ec)) {
            // The flag is static, so the notice appears once per process and not for each module.
            if (!s_toldSourceFolder) {
                s_toldSourceFolder = true;
                engine::LogInfo("script modules that are not packaged are read plain from " +
                                s_sourceFolder.string());
            }
            return {Common::RemoveBOMRetByte(engine::ReadFileBytes(source)),
                    source.lexically_normal().string()};
        }
    }
    if (!bytes) throw Error("script module '" + resName + "' not found (looked for " + relative + ")");
    auto plain = Encrypt::DeEnOneLua(*bytes);
    // A file that was found but does not decipher ends the search with an error; later places are
    // not tried, so the failure is not hidden behind another copy.
    if (!plain)
        throw Error("script module '" + resName + "': cannot decipher " + relative + " from " + where +
                    " with " + KeyDescription());
    return {Common::RemoveBOMRetByte(std::move(*plain)), file.lexically_normal().string()};
}

void RegisterResourceComponents(engine::ComponentRegistry& registry)
{
    registry.Register<ResManager>("ResManager").Application().DisallowMultiple();
}

} // namespace tilehost::host
