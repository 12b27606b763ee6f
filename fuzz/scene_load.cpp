// Loads arbitrary text as a scene: it must load or fail with a tilehost::Error, and whatever loads
// must survive a frame, a clone of each root and a second load.
#include "engine/core/Error.h"
#include "engine/frame/Engine.h"
#include "engine/scene/Behaviour.h"

#include <string>
#include <vector>

using namespace tilehost::engine;

namespace {
// Holds one field of each kind the registration below binds, so a scene's text can aim any value
// at any of them.
class Fields : public Behaviour {
  public:
    int count = 0;
    unsigned char small = 0;
    double ratio = 0;
    std::string text;
    Vector2 size;
    Vector3 offset;
    std::vector<int> list;
    Handle<GameObject> target;
    Handle<Fields> peer;
    AssetRef asset;
};
class Single : public Behaviour {};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Declared before the engine because the scene source captures it by reference, so it outlives
    // the world that reads it.
    const std::string text(reinterpret_cast<const char*>(data), size);
    Engine engine;
    World& world = engine.GetWorld();
    world.Registry()
        .Register<Fields>("Test.Fields")
        .Application()
        .Requires("Single")
        .Field("count", &Fields::count)
        .Field("small", &Fields::small)
        .Field("ratio", &Fields::ratio)
        .Field("text", &Fields::text)
        .Field("size", &Fields::size)
        .Field("offset", &Fields::offset)
        .Field("list", &Fields::list)
        .Field("target", &Fields::target)
        .Field("peer", &Fields::peer)
        .Field("asset", &Fields::asset);
    world.Registry().Register<Single>("Single").DisallowMultiple();
    // Gives the same text for every scene name, which lets the second LoadScene repeat the first.
    world.SetSceneSource([&](const std::string&) { return text; });
    try {
        // Only this first load may fail. The frames, clones and second load below run outside the
        // try, so an Error from them ends the run as a failure.
        world.LoadScene("Fuzz");
    } catch (const tilehost::Error&) {
        return 0;
    }
    engine.Step(0.1);
    for (GameObject* root : world.RootObjects())
        world.Instantiate(*root, &world.CreateGameObject("parent").GetTransform());
    // Runs a frame with the clones in place, each under a parent object of its own.
    engine.Step(0.1);
    world.LoadScene("Fuzz");
    engine.Step(0.1);
    return 0;
}
