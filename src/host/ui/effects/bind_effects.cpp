// Script surface of the visual effects. Gradient colours are Engine.Color values (0..1, kept as
// 8-bit channels); sprite lists are Lua arrays of sprites.
#include "host/ui/effects/bind_effects.h"

#include "host/ui/effects/ButtonEffect.h"
#include "host/ui/effects/Gradient.h"
#include "host/ui/effects/SpriteAnimation.h"
#include "lua/Registry.h"

namespace tilehost::host {

namespace {
template <class G> void BindGradient(lua::Registry& r, const char* name)
{
    r.Class<G>(name)
        .template Base<engine::Behaviour>()
        .Property(
            "topColor", [](const G& g) { return g.GetTopColor(); },
            [](G& g, engine::Color c) { g.SetTopColor(c); })
        .Property(
            "bottomColor", [](const G& g) { return g.GetBottomColor(); },
            [](G& g, engine::Color c) { g.SetBottomColor(c); });
}
} // namespace

void BindEffects(lua::Registry& r)
{
    r.Class<ButtonEffect>("Components.ButtonEffect")
        .Base<engine::Behaviour>()
        .Method("SetLabel", &ButtonEffect::SetLabel)
        .Method("SetInteractable", &ButtonEffect::SetInteractable)
        .Field("label", &ButtonEffect::label);
    BindGradient<Gradient>(r, "Components.Gradient");
    BindGradient<Gradient2>(r, "Components.Gradient2");

    using S = SpriteAnimation;
    r.Class<S>("Components.SpriteAnimation")
        .Base<engine::Behaviour>()
        .Field("frameRate", &S::frameRate)
        .Field("isLoop", &S::isLoop)
        .Field("isSnap", &S::isSnap)
        .Method("Init", &S::Init)
        .Method("Play", &S::Play)
        .Method("PlayReverse", &S::PlayReverse)
        .Method("Pause", &S::Pause)
        .Method("Resume", &S::Resume)
        .Method("Stop", &S::Stop)
        .Property("isPlaying", &S::isPlaying)
        .Property("curIndex", &S::CurrentIndex);

    using U = UISpriteAnimation;
    r.Class<U>("Components.UISpriteAnimation")
        .Base<engine::Behaviour>()
        .Field("FPS", &U::FPS)
        .Field("AutoPlay", &U::AutoPlay)
        .Field("Loop", &U::Loop)
        .Field("SpriteFrames", &U::SpriteFrames)
        .Method("Play", &U::Play)
        .Method("PlayReverse", &U::PlayReverse)
        .Method("Pause", &U::Pause)
        .Method("Resume", &U::Resume)
        .Method("Stop", &U::Stop)
        .Method("Rewind", &U::Rewind)
        .Property("FrameCount", &U::FrameCount)
        .Property("IsPlaying", &U::GetIsPlaying)
        .Property("curFrame", &U::CurrentFrame);
}

} // namespace tilehost::host
