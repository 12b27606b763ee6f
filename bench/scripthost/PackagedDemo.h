#pragma once
// A packaged copy of the sample game in a temporary folder, for the script-host benchmarks.
#include "engine/assets/PackagedResources.h"
#include "engine/assets/Storage.h"
#include "engine/frame/Engine.h"
#include "engine/scene/GameObject.h"
#include "host/resources/Encrypt.h"
#include "host/setup/HostSetup.h"

#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace tilehost::bench {

namespace fs = std::filesystem;

// With its scripts enciphered under the demo key.
struct PackagedDemo {
    fs::path root = fs::temp_directory_path() / ("tilehost-bench-" + std::to_string(std::random_device{}()));
    PackagedDemo()
    {
        const fs::path scripts = fs::path(TILEHOST_SOURCE_DIR) / "games/demo/Scripts";
        fs::create_directories(root / "Resources/LuaScripts");
        fs::copy(scripts, root / "Resources/LuaScripts", fs::copy_options::recursive);
        host::Encrypt::key = "318527";
        host::Encrypt::EnAllLua((root / "Resources/LuaScripts").string());
    }
    ~PackagedDemo() { fs::remove_all(root); }

    std::unique_ptr<engine::Engine> MakeEngine() const
    {
        auto engine = std::make_unique<engine::Engine>();
        engine->SetStorage(
            std::make_shared<engine::Storage>(engine::Storage::DefaultsFor(root, root / "run")));
        engine->SetResources(std::make_shared<engine::PackagedResources>(root / "Resources"));
        host::InstallHost(*engine);
        engine->GetWorld().DontDestroyOnLoad(engine->GetWorld().CreateGameObject("DOV"));
        return engine;
    }

    // Adds an enciphered module to the packaged scripts ("game.Counter" → game/Counter.lua).
    void AddModule(const std::string& path, const std::string& text) const
    {
        host::Encrypt::WriteText(
            (root / "Resources/LuaScripts" / path).string(),
            host::Encrypt::EnOneLua(host::Bytes(text.begin(), text.end()), host::Encrypt::key));
    }
};

} // namespace tilehost::bench
