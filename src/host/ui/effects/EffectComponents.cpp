// The visual effects' component classes and their scene fields.
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/UiFields.h"
#include "host/ui/common/SpriteFields.h"
#include "host/ui/effects/ButtonEffect.h"
#include "host/ui/effects/Gradient.h"
#include "host/ui/effects/SpriteAnimation.h"
#include "host/ui/effects/bind_effects.h"

namespace tilehost::host {

namespace {
// Both gradients register GradientEffect's own accessors, so a scene value arrives as a Color, is
// stored in 8-bit channels and triggers Refresh, just as a script's write does.
template <class G> void RegisterGradient(engine::ComponentRegistry& registry, const char* name)
{
    registry.Register<G>(name)
        .Application()
        .Requires("RectTransform")
        .Field("topColor", &GradientEffect::GetTopColor, &GradientEffect::SetTopColor)
        .Field("bottomColor", &GradientEffect::GetBottomColor, &GradientEffect::SetBottomColor);
}
} // namespace

void RegisterEffectComponents(engine::ComponentRegistry& registry)
{
    // label is registered as a plain member: loading it stores the string but does not write the
    // three texts, which SetLabel does.
    registry.Register<ButtonEffect>("Components.ButtonEffect")
        .Application()
        .DisallowMultiple()
        .Requires("UI.Button")
        .Field("label", &ButtonEffect::label);
    RegisterGradient<Gradient>(registry, "Components.Gradient");
    RegisterGradient<Gradient2>(registry, "Components.Gradient2");
    // The frames are not a scene field here; they arrive through Init, and until then Play has
    // nothing to show.
    registry.Register<SpriteAnimation>("Components.SpriteAnimation")
        .Application()
        .Requires("UI.Image")
        .Field("frameRate", &SpriteAnimation::frameRate)
        .Field("isLoop", &SpriteAnimation::isLoop)
        .Field("isSnap", &SpriteAnimation::isSnap);
    // SpriteFrames comes from the scene, so with AutoPlay set this one can run without a script
    // call.
    registry.Register<UISpriteAnimation>("Components.UISpriteAnimation")
        .Application()
        .Requires("UI.Image")
        .Field("FPS", &UISpriteAnimation::FPS)
        .Field("AutoPlay", &UISpriteAnimation::AutoPlay)
        .Field("Loop", &UISpriteAnimation::Loop)
        .Field("SpriteFrames", &UISpriteAnimation::SpriteFrames);
}

} // namespace tilehost::host
