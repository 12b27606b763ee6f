#pragma once
// An engine with the whole host installed and a game folder of its own, for tests that run the
// script host end to end: scripts written (enciphered or plain) into the packaged resources or
// the update folder, the bridge booting from them, frames stepped on the virtual clock.
#include "engine/assets/PackagedResources.h"
#include "engine/assets/Storage.h"
#include "engine/core/Log.h"
#include "engine/frame/Engine.h"
#include "engine/scene/GameObject.h"
#include "host/bridge/CSLuaBridge.h"
#include "host/resources/Encrypt.h"
#include "host/resources/ResManager.h"
#include "host/script/GameObjectLuaCompExt.h"
#include "host/setup/HostSetup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace tilehost::test {

class HostFixture : public ::testing::Test {
  protected:
    static constexpr const char* kKey = "246813";

    HostFixture()
        : m_root(std::filesystem::temp_directory_path() /
                 ("tilehost-host-" + std::to_string(std::random_device{}())))
    {
        std::filesystem::create_directories(m_root / "game" / "Scenes");
        std::filesystem::create_directories(m_root / "game" / "Resources");
        engine::EngineSettings settings;
        settings.gameDir = (m_root / "game").string();
        engine = std::make_unique<engine::Engine>(std::move(settings));
        engine->SetStorage(
            std::make_shared<engine::Storage>(engine::Storage::DefaultsFor(m_root / "game", m_root / "run")));
        engine->SetResources(std::make_shared<engine::PackagedResources>(m_root / "game" / "Resources"));
        host::InstallHost(*engine);
        host::Encrypt::key = kKey;
        engine::EngineLog::Instance().SetMainThread(std::this_thread::get_id());
        m_logId = engine::EngineLog::Instance().AddListener(
            [this](const engine::LogEntry& e) { log.push_back(e); });
        // The root every game's first scene holds.
        dov = &engine->GetWorld().CreateGameObject("DOV");
        engine->GetWorld().DontDestroyOnLoad(*dov);
    }

    ~HostFixture() override
    {
        host::CSLuaBridge::Dispose();
        engine.reset();
        engine::EngineLog::Instance().RemoveListener(m_logId);
        host::Encrypt::key.clear();
        host::ResManager::RemotLuaUrl.clear();
        host::GameObjectLuaCompExt::g_scripName.clear();
        std::filesystem::remove_all(m_root);
    }

    // Writes module `name` ("engine.LuaCSBridge") as a packaged script, or into the update folder.
    void WriteScript(const std::string& name, const std::string& text, bool updateFolder = false,
                     bool encipher = true)
    {
        const auto base = updateFolder
                              ? std::filesystem::path(engine->GetStorage()->PersistentDataPath()) / "upd"
                              : m_root / "game" / "Resources";
        const auto path = base / host::ResManager::ScriptPath(name);
        std::filesystem::create_directories(path.parent_path());
        const host::Bytes plain(text.begin(), text.end());
        const host::Bytes bytes = encipher ? host::Encrypt::EnOneLua(plain, kKey) : plain;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    void WriteScene(const std::string& name, const std::string& json)
    {
        std::ofstream(m_root / "game" / "Scenes" / (name + ".json")) << json;
    }

    // The bootstrap of these tests: classes are modules returning a class table made by
    // class(name, base, componentClass); every instance remembers its component.
    void WriteBootstrap()
    {
        WriteScript("engine.LuaCSBridge", R"(
function class(name, base, compName)
    local cls = setmetatable({}, {__index = base})
    cls.__index = cls
    cls.__name = name
    cls.__base = base
    cls.__compName = compName or (base and base.__compName) or "LuaComponent"
    return cls
end
function CSCallLua_NewLuaComponent(name, comp)
    local cls = require(name)
    local self = setmetatable({}, cls)
    self.component = comp
    return self
end
function CSCallLua_GetCompName(name)
    return require(name).__compName
end
function CSCallLua_IsKindOf(self, name)
    local cls = getmetatable(self)
    while cls do
        if cls.__name == name then return true end
        cls = cls.__base
    end
    return false
end
)");
    }

    lua::Environment& Env() { return host::CSLuaBridge::LuaEnv(); }

    // The message of the error a snippet raises in the bridge's environment; empty for none.
    std::string ErrorOfRun(const std::string& code)
    {
        try {
            Env().Run(code, "=test");
        } catch (const std::exception& e) {
            return e.what();
        }
        ADD_FAILURE() << "no error from: " << code;
        return {};
    }

    void Step(int frames = 1, double dt = 0.1)
    {
        for (int i = 0; i < frames; ++i)
            engine->Step(dt);
    }

    bool Logged(const std::string& text) const
    {
        for (const auto& e : log)
            if (e.message.find(text) != std::string::npos || e.stackTrace.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::unique_ptr<engine::Engine> engine;
    engine::GameObject* dov = nullptr;
    std::vector<engine::LogEntry> log;

  private:
    std::filesystem::path m_root;
    engine::EngineLog::ListenerId m_logId = 0;
};

} // namespace tilehost::test
