/*
 * Captures the default microphone and turns what was captured into a clip and a saved file.
 * StartRecord blocks until the device has delivered its first frame, then publishes the
 * microphone's clip in redioclip. StopRecord ends the capture, cuts redioclip down to the captured
 * frames and hands it to WavUtility for writing. ClearClipCache deletes a folder of saved
 * recordings after checking where it really lies. The microphone and storage come from the running
 * engine, so a call that needs them throws when there is none.
 */
#include "host/audio/RecordVoiceClass.h"

#include "engine/assets/AudioClip.h"
#include "engine/assets/Storage.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Error.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/frame/Engine.h"
#include "host/audio/WavUtility.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace tilehost::host {

namespace {

namespace fs = std::filesystem;
constexpr const char* kClipName = "Microphone";

engine::Engine& CurrentEngine()
{
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) throw Error("RecordVoiceClass needs a running engine");
    return *engine;
}

engine::Microphone& TheMicrophone()
{
    return engine::AudioSystem::Of(CurrentEngine()).GetMicrophone();
}

// Puts the uid in place of the three characters "{0}", so uid 7 gives "recordFile7.mp3". The
// pattern must keep that placeholder, or replace throws std::out_of_range.
std::string RecordFile(int uid)
{
    std::string name = RecordVoiceClass::RecordFileName;
    return name.replace(name.find("{0}"), 3, std::to_string(uid));
}

// The path need not exist in full. A path that cannot be resolved comes back empty, which
// ClearClipCache takes as a reason to refuse.
fs::path Canonical(const std::string& path)
{
    std::error_code ec;
    fs::path real = fs::weakly_canonical(fs::absolute(path), ec);
    return ec ? fs::path() : real;
}

} // namespace

double RecordVoiceClass::firstFrameTimeout = 2.0;

bool RecordVoiceClass::StartRecord(int maxRecordTime)
{
    engine::Microphone& mic = TheMicrophone();
    if (!mic.HasDevice()) return false;
    if (!mic.Start(microphoneName, true, maxRecordTime, kFrequency)) return false;
    // A real device fills its first buffer within milliseconds; one that never does must not
    // hold the game for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(firstFrameTimeout);
    // This poll holds the calling thread, for at most about firstFrameTimeout.
    while (mic.GetPosition(microphoneName) <= 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            mic.End(microphoneName);
            engine::LogWarning("[RecordVoiceClass.StartRecord]: the microphone delivered nothing within " +
                               std::to_string(firstFrameTimeout) + " s; not recording");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    redioclip = mic.Recorded(kClipName);
    return true;
}

float RecordVoiceClass::StopRecord(int uid, const std::string& recordLoclPath, bool isSave)
{
    engine::Microphone& mic = TheMicrophone();
    if (!mic.IsRecording(microphoneName)) return 0;
    // Read while the recording still runs; it decides below how many frames are kept.
    const int position = mic.GetPosition(microphoneName);
    mic.End(microphoneName);
    redioclip = mic.Recorded(kClipName);
    if (!isSave) return 0;
    if (position <= 0) {
        engine::LogWarning("[RecordVoiceClass.StopRecord]: nothing was captured; no file saved");
        return 0;
    }
    const auto channels = static_cast<std::size_t>(redioclip->Channels());
    // Position counts frames while samples are interleaved, hence the multiplication: 4400 mono
    // frames at 8800 Hz keep 4400 samples, or half a second.
    std::vector<float> kept(redioclip->Samples().begin(),
                            redioclip->Samples().begin() + static_cast<std::ptrdiff_t>(position * channels));
    redioclip = engine::AudioClip::Create(redioclip->Name(), std::move(kept), redioclip->Channels(),
                                          redioclip->Frequency());
    WavUtility::FromAudioClip(redioclip, true, (fs::path(recordLoclPath) / RecordFile(uid)).string());
    return static_cast<float>(redioclip->Length());
}

void RecordVoiceClass::ClearClipCache(const std::string& recordLoclPath)
{
    std::error_code ec;
    if (recordLoclPath.empty() || !fs::is_directory(recordLoclPath, ec)) return;
    const engine::Storage* storage = CurrentEngine().GetStorage();
    const fs::path target = Canonical(recordLoclPath);
    const fs::path persistent = storage ? Canonical(storage->PersistentDataPath()) : fs::path();
    const fs::path data = storage ? Canonical(storage->DataPath()) : fs::path();
    const fs::path update = persistent.empty() ? fs::path() : persistent / "upd";
    // Strictly inside: the folder itself does not count, so neither data folder can be deleted
    // whole.
    auto inside = [&](const fs::path& folder) {
        return !folder.empty() && engine::IsWithinFolder(target, folder) && target != folder;
    };
    // Compared in resolved form, so ".." or a symbolic link cannot make an outside folder look
    // like an inside one.
    const bool allowed = !target.empty() && (inside(persistent) || inside(data)) &&
                         !(!update.empty() && engine::IsWithinFolder(target, update));
    if (!allowed) {
        engine::LogWarning(
            "[RecordVoiceClass.ClearClipCache]: '" + recordLoclPath +
            "' is not a folder inside the data folders (or is the update folder); nothing deleted");
        return;
    }
    fs::remove_all(target, ec);
    if (ec)
        throw Error("RecordVoiceClass.ClearClipCache: cannot delete '" + recordLoclPath +
                    "': " + ec.message());
}

} // namespace tilehost::host
