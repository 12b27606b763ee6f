#pragma once
// A packaged copy of the sample game in a temporary folder, for the script-host benchmarks.
#include "engine/assets/PackagedResources.h"
#include "engine/assets/Storage.h"
#include "engine/core/Error.h"
#include "engine/frame/Engine.h"
#include "engine/scene/GameObject.h"
#include "host/resources/Encrypt.h"
#include "host/setup/HostSetup.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace tilehost::bench {

namespace fs = std::filesystem;

struct PackagedDemo {
    enum class Contents {
        Scripts, // the scripts alone, enciphered under the demo key
        Whole,   // the game as `make run` packages it: art made, bundles built, scripts enciphered
    };

    fs::path root = fs::temp_directory_path() / ("tilehost-bench-" + std::to_string(std::random_device{}()));

    explicit PackagedDemo(Contents contents = Contents::Scripts)
    {
        host::Encrypt::key = "318527";
        if (contents == Contents::Whole) {
            const std::string command = TILEHOST_SOURCE_DIR "/scripts/package-game " TILEHOST_BINARY_DIR
                                                            "/src/app/tilehost " TILEHOST_SOURCE_DIR
                                                            "/games/demo " +
                                        root.string();
            if (std::system(command.c_str()) != 0) throw Error("cannot package the demo: " + command);
            return;
        }
        const fs::path scripts = fs::path(TILEHOST_SOURCE_DIR) / "games/demo/Scripts";
        fs::create_directories(root / "Resources/LuaScripts");
        fs::copy(scripts, root / "Resources/LuaScripts", fs::copy_options::recursive);
        host::Encrypt::EnAllLua((root / "Resources/LuaScripts").string());
    }
    ~PackagedDemo() { fs::remove_all(root); }
    PackagedDemo(const PackagedDemo&) = delete;
    PackagedDemo& operator=(const PackagedDemo&) = delete;

    // The host installed over the package; its scenes load by name. No objects yet.
    std::unique_ptr<engine::Engine> MakeBareEngine() const
    {
        engine::EngineSettings settings;
        settings.gameDir = root.string();
        auto engine = std::make_unique<engine::Engine>(std::move(settings));
        engine->SetStorage(
            std::make_shared<engine::Storage>(engine::Storage::DefaultsFor(root, root / "run")));
        engine->SetResources(std::make_shared<engine::PackagedResources>(root / "Resources"));
        host::InstallHost(*engine);
        return engine;
    }

    // With the root object "DOV" a game's first scene would hold.
    std::unique_ptr<engine::Engine> MakeEngine() const
    {
        auto engine = MakeBareEngine();
        engine->GetWorld().DontDestroyOnLoad(engine->GetWorld().CreateGameObject("DOV"));
        return engine;
    }

    // Adds an enciphered module to the packaged scripts ("game.Counter" → game/Counter.lua), or
    // replaces one.
    void AddModule(const std::string& path, const std::string& text) const
    {
        host::Encrypt::WriteText(
            (root / "Resources/LuaScripts" / path).string(),
            host::Encrypt::EnOneLua(host::Bytes(text.begin(), text.end()), host::Encrypt::key));
    }
};

} // namespace tilehost::bench
