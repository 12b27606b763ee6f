/*
 * Reads the audio flags into the audio settings, one flag a call. A false answer leaves the index
 * and the settings untouched, so the caller can try the argument elsewhere. For a flag with a
 * value the index ends on that value, and the caller's own step moves past it.
 */
#include "app/RunAudioOptions.h"

#include "engine/core/Error.h"

namespace tilehost::app {

const char* const kRunAudioUsage =
    R"(  --audio DEVICE    where the mix is played: null (consumed at real time, the default) or sdl
  --audio-out FILE  record exactly what was mixed to FILE (32-bit float WAV), following the
                    game clock; frames then step by exactly 1/FPS game seconds, so a headless
                    run gives the same file every time
  --microphone M    what the microphone is: none (the default), sdl, or a sound file played
                    as the microphone (following the game clock)
  --microphone-once play the microphone file once, then silence (default: it loops)
)";

bool ParseRunAudioOption(const std::vector<std::string>& args, std::size_t& i,
                         engine::AudioSettings& settings)
{
    using Output = engine::AudioSettings::Output;
    using Mic = engine::AudioSettings::Microphone;
    const std::string& arg = args[i];
    // Moves the caller's index, so a branch must call it just once and keep the result.
    auto value = [&]() -> const std::string& {
        if (i + 1 >= args.size()) throw Error(arg + " needs a value");
        return args[++i];
    };
    if (arg == "--audio") {
        const std::string& device = value();
        if (device != "null" && device != "sdl")
            throw Error("--audio takes null or sdl, got '" + device + "'");
        // Recording wins in either order: --audio after --audio-out is still checked but leaves
        // the output at Clock, and --audio-out after --audio overwrites it.
        if (settings.recordPath.empty()) settings.output = device == "sdl" ? Output::Sdl : Output::Null;
    } else if (arg == "--audio-out") {
        settings.recordPath = value();
        if (settings.recordPath.empty()) throw Error("--audio-out needs a file name");
        settings.output = Output::Clock;
    } else if (arg == "--microphone") {
        const std::string& mic = value();
        // Any word but none and sdl counts as a file name. The path is emptied for those two, so a
        // later flag leaves nothing of an earlier file.
        settings.microphone = mic == "none" ? Mic::None : mic == "sdl" ? Mic::Sdl : Mic::File;
        settings.microphonePath = settings.microphone == Mic::File ? mic : std::string();
    } else if (arg == "--microphone-once") {
        settings.microphoneLoop = false;
    } else {
        return false;
    }
    return true;
}

} // namespace tilehost::app
