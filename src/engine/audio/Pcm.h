#pragma once
// Decoded audio as the mixer reads it: float samples in -1..1, interleaved by channel, with
// whatever owns them kept alive by the view, so a clip can go while the audio thread still
// plays it.
#include <cstdint>
#include <memory>
#include <vector>

namespace tilehost::engine {

struct PcmView {
    std::shared_ptr<const void> owner; // keeps `samples` alive
    const float* samples = nullptr;    // frame 0 of every channel, then frame 1, ...
    std::int64_t frames = 0;
    int channels = 1;
    int frequency = 44100;

    explicit operator bool() const { return owner != nullptr && frames > 0; }

    // A view owning its own copy of `samples`.
    static PcmView Of(std::vector<float> samples, int channels, int frequency)
    {
        auto data = std::make_shared<const std::vector<float>>(std::move(samples));
        PcmView view;
        view.samples = data->data();
        view.channels = channels < 1 ? 1 : channels;
        view.frames = static_cast<std::int64_t>(data->size()) / view.channels;
        view.frequency = frequency;
        view.owner = std::move(data);
        return view;
    }
};

} // namespace tilehost::engine
