#pragma once
// The audio flags of `tilehost run`: where the mix goes and what stands in for the microphone.
#include "engine/audio/AudioSystem.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tilehost::app {

extern const char* const kRunAudioUsage;

// When args[i] is an audio flag: applies it (taking its value, advancing i) and returns true.
// Throws tilehost::Error for a flag without its value or with a value it does not take.
bool ParseRunAudioOption(const std::vector<std::string>& args, std::size_t& i,
                         engine::AudioSettings& settings);

} // namespace tilehost::app
