#pragma once
// Flip-book animations on the image of their object, stepped once per frame on game time: at most
// one frame step per engine frame (the remainder of a long frame is dropped).
//
// SpriteAnimation plays a list given by Init at an integer frame rate; Play and PlayReverse show
// the current frame at once (an index left past either end by a finished run is brought back to
// the nearest frame first). UISpriteAnimation plays the list set in the scene at a float rate,
// optionally starting by itself, and always sizes the image to each sprite.
#include "engine/assets/Sprite.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/graphics/Image.h"

#include <memory>
#include <vector>

namespace tilehost::host {

using SpriteList = std::vector<std::shared_ptr<engine::Sprite>>;

class SpriteAnimation : public engine::Behaviour {
  public:
    std::int32_t frameRate = 15;
    bool isLoop = false;
    bool isSnap = false;

    void Init(SpriteList frames);
    void Play();
    void PlayReverse();
    void Pause() { SetPlaying(false); }
    void Resume();
    void Stop();
    bool isPlaying() const { return m_isPlaying; }
    std::int32_t CurrentIndex() const { return m_curIndex; }

  protected:
    void Update() override;

  private:
    void SetPlaying(bool playing);
    void Show();

    bool m_isPlaying = false;
    bool m_isFoward = true;
    std::int32_t m_curIndex = 0;
    std::int32_t m_frameCount = 0;
    float m_delta = 0;
    float m_interval = 0;
    engine::Handle<engine::Image> m_Image;
    SpriteList m_spriteCntr;
};

class UISpriteAnimation : public engine::Behaviour {
  public:
    float FPS = 60;
    SpriteList SpriteFrames;
    bool AutoPlay = false;
    bool Loop = false;

    void Play() { SetPlay(true, true); }
    void PlayReverse() { SetPlay(true, false); }
    void Pause() { IsPlaying = false; }
    void Resume() { IsPlaying = true; }
    void Stop();
    void Rewind();
    std::int32_t FrameCount() const { return static_cast<std::int32_t>(SpriteFrames.size()); }
    bool GetIsPlaying() const { return IsPlaying; }
    std::int32_t CurrentFrame() const { return mCurFrame; }

  protected:
    void Awake() override;
    void Start() override { IsPlaying = AutoPlay; }
    void Update() override;

  private:
    void SetPlay(bool playing, bool forward)
    {
        IsPlaying = playing;
        Foward = forward;
    }
    void Show();

    engine::Handle<engine::Image> ImageSource;
    std::int32_t mCurFrame = 0;
    float mDelta = 0;
    bool IsPlaying = false;
    bool Foward = true;
};

} // namespace tilehost::host
