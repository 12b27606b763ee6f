// Script surface of the visual effects. Gradient colours are Engine.Color values (0..1, kept as
// 8-bit channels); sprite lists are Lua arrays of sprites.
#include "host/ui/effects/bind_effects.h"

#include "host/ui/effects/ButtonEffect.h"
#include "host/ui/effects/Gradient.h"
#include "host/ui/effects/SpriteAnimation.h"
#include "lua/Registry.h"

namespace tilehost::host {

namespace {
// One template serves both gradients because their colour accessors live in GradientEffect. The
// lambdas take the concrete G and go through the setters, so a script's assignment also calls
// Refresh. Base needs the template keyword since the type returned by Class<G> depends on G.
template <class G> void BindGradient(lua::Registry& r, const char* name)
{
    r.Class<G>(name)
        .template Base<engine::Behaviour>()
        .Property(
            "topColor", [](const G& g) { return g.GetTopColor(); },
            [](G& g, engine::Color c) { g.SetTopColor(c); })
        .Doc("the colour at the top (Gradient) or the top-left corner (Gradient2)")
        .Property(
            "bottomColor", [](const G& g) { return g.GetBottomColor(); },
            [](G& g, engine::Color c) { g.SetBottomColor(c); })
        .Doc("the colour at the bottom (Gradient) or the bottom-right corner (Gradient2)");
}
} // namespace

// Each class is bound under the same name that RegisterEffectComponents gives it, with Behaviour
// as its base.
void BindEffects(lua::Registry& r)
{
    // Assigning label from a script changes the stored string only; the texts on screen change
    // through SetLabel.
    r.Class<ButtonEffect>("Components.ButtonEffect")
        .Base<engine::Behaviour>()
        .Method("SetLabel", &ButtonEffect::SetLabel)
        .Doc("text", "sets the button's label on its normal, pressed and disabled texts")
        .Method("SetInteractable", &ButtonEffect::SetInteractable)
        .Doc("enable", "sets the button's interactable flag; the look follows on the next frame")
        .Field("label", &ButtonEffect::label)
        .Doc("the label last set");
    BindGradient<Gradient>(r, "Components.Gradient");
    BindGradient<Gradient2>(r, "Components.Gradient2");

    using S = SpriteAnimation;
    // A new frameRate counts once Play, PlayReverse or Resume sets the interval again (Resume does
    // so only when the animation is not playing), while isLoop and isSnap are read as frames
    // advance. Init must come first, as it supplies both the sprites and the image. Looping also
    // works backwards, going from frame 0 to the last. isPlaying and curIndex are given a getter
    // only.
    r.Class<S>("Components.SpriteAnimation")
        .Base<engine::Behaviour>()
        .Field("frameRate", &S::frameRate)
        .Doc("frames per second")
        .Field("isLoop", &S::isLoop)
        .Doc("whether the animation starts over after its last frame")
        .Field("isSnap", &S::isSnap)
        .Doc("whether the image takes each sprite's own size")
        .Method("Init", &S::Init)
        .Doc("frames", "sets the array of sprites to play")
        .Method("Play", &S::Play)
        .Doc("plays forwards from the current frame, showing it at once")
        .Method("PlayReverse", &S::PlayReverse)
        .Doc("plays backwards from the current frame, showing it at once")
        .Method("Pause", &S::Pause)
        .Doc("stops stepping, keeping the current frame")
        .Method("Resume", &S::Resume)
        .Doc("continues stepping after Pause")
        .Method("Stop", &S::Stop)
        .Doc("shows the first frame and stops")
        .Property("isPlaying", &S::isPlaying)
        .Doc("whether the animation is stepping")
        .Property("curIndex", &S::CurrentIndex)
        .Doc("index of the current frame, from 0");

    using U = UISpriteAnimation;
    // Play and PlayReverse here only set the state, so the picture first changes at the next step;
    // Rewind and Stop show frame 0 at once. FPS, Loop and SpriteFrames are read during playback,
    // so changes count while it runs. AutoPlay is read in Start, which overwrites the playing
    // state with it.
    r.Class<U>("Components.UISpriteAnimation")
        .Base<engine::Behaviour>()
        .Field("FPS", &U::FPS)
        .Doc("frames per second")
        .Field("AutoPlay", &U::AutoPlay)
        .Doc("whether the animation starts playing by itself")
        .Field("Loop", &U::Loop)
        .Doc("whether the animation starts over after its last frame")
        .Field("SpriteFrames", &U::SpriteFrames)
        .Doc("the array of sprites to play")
        .Method("Play", &U::Play)
        .Doc("plays forwards from the current frame")
        .Method("PlayReverse", &U::PlayReverse)
        .Doc("plays backwards from the current frame")
        .Method("Pause", &U::Pause)
        .Doc("stops stepping, keeping the current frame")
        .Method("Resume", &U::Resume)
        .Doc("continues stepping after Pause")
        .Method("Stop", &U::Stop)
        .Doc("shows the first frame and stops")
        .Method("Rewind", &U::Rewind)
        .Doc("shows the first frame and plays forwards from it")
        .Property("FrameCount", &U::FrameCount)
        .Doc("the number of sprites")
        .Property("IsPlaying", &U::GetIsPlaying)
        .Doc("whether the animation is stepping")
        .Property("curFrame", &U::CurrentFrame)
        .Doc("index of the current frame, from 0");
}

} // namespace tilehost::host
