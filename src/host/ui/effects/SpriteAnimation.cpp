/*
 * Steps through lists of sprites and puts the current one on an Image. Both classes run the same
 * path: Update feeds the frame's time to Advance, which moves the index or ends the run, and
 * ShowOn sets the sprite when the index moved. SpriteAnimation works out its interval when its
 * playing state is set, while UISpriteAnimation derives it from FPS on every playing update.
 */
#include "host/ui/effects/SpriteAnimation.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <algorithm>

namespace tilehost::host {

namespace {
float FrameTime(const engine::Behaviour& b)
{
    return static_cast<float>(b.GetGameObject().GetWorld().GetTime().DeltaTime());
}

// One step of the accumulator; true when the index moved. Past an end the index wraps when
// looping, else playing stops (`playing` false) and the index is left where it went.
bool Advance(float dt, float interval, float& delta, std::int32_t& index, std::int32_t count, bool forward,
             bool loop, bool& playing)
{
    delta += dt;
    // At 15 frames per second the interval is about 0.067, so steps of 0.02 pass it on the fourth
    // call, at 0.08, and the index moves then.
    if (!(delta > interval)) return false;
    delta = 0;
    index += forward ? 1 : -1;
    if (index >= count) {
        // The assignment also makes the result false, so the caller shows nothing and the last
        // sprite stays: with 4 frames the index is left at 4.
        if (!loop) return playing = false;
        index = 0;
    } else if (index < 0) {
        if (!loop) return playing = false;
        index = count - 1;
    }
    return true;
}

void ShowOn(engine::Image* image, const SpriteList& frames, std::int32_t index, bool snap)
{
    if (image == nullptr || index < 0 || index >= static_cast<std::int32_t>(frames.size())) return;
    image->SetSprite(frames[static_cast<std::size_t>(index)]);
    if (snap) image->SetNativeSize();
}
} // namespace

void SpriteAnimation::Init(SpriteList frames)
{
    m_spriteCntr = std::move(frames);
    // The image is looked up here, so Init has to come before Play for a frame to appear. Init
    // itself leaves the picture unchanged.
    m_Image = GetGameObject().GetComponent<engine::Image>();
    m_curIndex = 0;
    // A list given while playing takes effect at once (not at the next Play).
    m_frameCount = static_cast<std::int32_t>(m_spriteCntr.size());
    if (m_frameCount == 0) m_isPlaying = false;
}

void SpriteAnimation::SetPlaying(bool playing)
{
    if (m_spriteCntr.empty()) {
        m_isPlaying = false;
        return;
    }
    m_frameCount = static_cast<std::int32_t>(m_spriteCntr.size());
    m_interval = 1.0f / static_cast<float>(frameRate);
    m_isPlaying = playing;
}

void SpriteAnimation::Play()
{
    SetPlaying(true);
    m_isFoward = true;
    Show();
}

void SpriteAnimation::PlayReverse()
{
    SetPlaying(true);
    m_isFoward = false;
    Show();
}

void SpriteAnimation::Resume()
{
    if (!m_isPlaying) SetPlaying(true);
}

void SpriteAnimation::Stop()
{
    m_curIndex = 0;
    Show();
    SetPlaying(false);
}

void SpriteAnimation::Show()
{
    // An empty list must leave first, since clamp is undefined when its upper bound (-1) is below
    // its lower bound (0). With 4 frames, the clamp turns a leftover index of 4 into 3, or -1 into
    // 0.
    if (m_spriteCntr.empty()) return;
    m_curIndex = std::clamp(m_curIndex, 0, static_cast<std::int32_t>(m_spriteCntr.size()) - 1);
    ShowOn(m_Image.Get(), m_spriteCntr, m_curIndex, isSnap);
}

void SpriteAnimation::Update()
{
    if (!m_isPlaying) return;
    if (Advance(FrameTime(*this), m_interval, m_delta, m_curIndex, m_frameCount, m_isFoward, isLoop,
                m_isPlaying))
        Show();
}

void UISpriteAnimation::Awake()
{
    ImageSource = GetGameObject().GetComponent<engine::Image>();
}

void UISpriteAnimation::Stop()
{
    mCurFrame = 0;
    Show();
    IsPlaying = false;
}

void UISpriteAnimation::Rewind()
{
    mCurFrame = 0;
    Show();
    SetPlay(true, true);
}

void UISpriteAnimation::Show()
{
    // The index is not clamped here; past either end ShowOn leaves the image alone.
    ShowOn(ImageSource.Get(), SpriteFrames, mCurFrame, true);
}

void UISpriteAnimation::Update()
{
    if (!IsPlaying || SpriteFrames.empty()) return;
    if (Advance(FrameTime(*this), 1.0f / FPS, mDelta, mCurFrame, FrameCount(), Foward, Loop, IsPlaying))
        Show();
}

} // namespace tilehost::host
