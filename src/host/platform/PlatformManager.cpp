/*
 * Configures the crash reporter from values the caller supplies. InitCrashReporter sets defaults
 * and debug mode, lets EnsureOpen provide a folder if none is open, then initialises the reporter
 * and sets its level, quit behaviour and error handler. The settings live in the CrashReporter
 * singleton, not in PlatformManager, which is why SetUserId simply forwards to it.
 */
#include "host/platform/PlatformManager.h"

#include "engine/assets/Storage.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/frame/Engine.h"
#include "engine/platform/CrashReporter.h"

namespace tilehost::host {

namespace {

// The runner opens the reporter at start; a host without it reports under the persistent folder.
// A folder that cannot be made leaves the reporter keeping errors in memory only.
void EnsureOpen(engine::CrashReporter& reporter)
{
    // A reporter that is already open keeps its folder, so the one chosen at start wins.
    if (reporter.IsOpen()) return;
    engine::Engine* engine = engine::Engine::Current();
    engine::Storage* storage = engine ? engine->GetStorage() : nullptr;
    try {
        // Thrown inside the try so that a missing engine or storage ends like a failed Open: with
        // a warning, after which set-up continues.
        if (storage == nullptr) throw Error("no persistent data folder");
        reporter.Open(std::filesystem::path(storage->PersistentDataPath()) /
                      engine::CrashReporter::kFolderName);
    } catch (const Error& e) {
        engine::LogWarning(std::string("[PlatformManager.InitCrashReporter]: no crash reports on disk: ") +
                           e.what());
    }
}

} // namespace

void PlatformManager::InitCrashReporter(const std::string& appId, bool isDebug, const std::string& channelId,
                                        const std::string& userId, const std::string& version)
{
    engine::LogInfo(
        "[PlatformManager.InitCrashReporter]: isDebug=" + std::string(isDebug ? "true" : "false") +
        " channelId=" + channelId + " userId=" + userId + " version=" + version);
    auto& reporter = engine::CrashReporter::Instance();
    reporter.SetDefaults({channelId, version, userId, 0});
    reporter.SetDebugMode(isDebug);
    EnsureOpen(reporter);
    reporter.Init(appId);
    reporter.SetReportLevel(isDebug ? engine::LogType::Error : engine::LogType::Exception);
    reporter.SetQuitAfterReport(false);
    // The engine is looked up when the callback runs instead of being captured, so no pointer to a
    // destroyed engine is held; without a current engine nothing happens.
    reporter.SetQuitCallback([] {
        if (engine::Engine* engine = engine::Engine::Current()) engine->Quit();
    });
    reporter.InstallUncaughtErrorHandler();
}

void PlatformManager::SetUserId(const std::string& userId)
{
    engine::CrashReporter::Instance().SetUserId(userId);
}

} // namespace tilehost::host
