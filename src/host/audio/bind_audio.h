#pragma once
// The script surface of the audio manager, voice recording and the WAV codec.
namespace tilehost::lua {
class Registry;
}

namespace tilehost::host {

// Registers KSV.AudioManager, RecordVoiceClass and WavUtility.
void BindAudio(lua::Registry& r);

} // namespace tilehost::host
