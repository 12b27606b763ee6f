// The audio manager's frame-stepped tasks (timed one-shots, cross-fades) and its random names.
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/World.h"
#include "host/audio/AudioManager.h"

#include <random>

namespace tilehost::host {

std::string AudioManager::RandomAudioClip(const std::string& name, int count)
{
    if (count < 2 || name.empty()) return name;
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> pick(1, count);
    return name.substr(0, name.size() - 1) + std::to_string(pick(random));
}

engine::Task AudioManager::DoOncePlay(std::string name, engine::Handle<AudioSource> source, float volume)
{
    const std::shared_ptr<AudioClip> clip = LoadClip(name);
    if (!clip || !source) co_return; // the slot was never taken
    source->SetClip(clip);           // marks the slot busy
    source->PlayOneShot(clip, volume);
    co_await engine::WaitForSeconds{clip->Length()};
    // The slot may have been stopped and given another sound meanwhile: that one stays.
    if (source && source->GetClip() == clip) {
        source->Stop();
        source->SetClip(nullptr);
    }
}

engine::Task AudioManager::CrossFadeSound(CrossFadeSoundParam param)
{
    if (!param.source) co_return;
    const engine::Time& time = GetWorld().GetTime();
    const float origVolume = param.source->GetVolume();
    const float half = param.fadeLength * 0.5f;
    float remaining = half;
    while (remaining > 0) {
        remaining -= static_cast<float>(time.DeltaTime());
        if (!param.source) co_return;
        param.source->SetVolume(origVolume * (remaining / half));
        co_await engine::NextFrame{};
    }
    if (!param.source) co_return;
    param.source->SetVolume(0);
    param.source->SetClip(param.clip); // none for a faded stop
    if (!m_isPaused && param.clip) param.source->Play();
    float elapsed = 0;
    while (elapsed < half) {
        elapsed += static_cast<float>(time.DeltaTime());
        if (!param.source) co_return;
        param.source->SetVolume(param.volume * (elapsed / half));
        co_await engine::NextFrame{};
    }
    if (param.source) param.source->SetVolume(param.volume);
}

} // namespace tilehost::host
