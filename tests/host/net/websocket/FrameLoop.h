#pragma once
// An engine with the root object "DOV" and the networking components, stepped frame by frame.
// Real I/O is awaited by stepping frames of no game time until a condition holds, bounded by a
// frame count; game time only moves when a test steps it explicitly.
#include "engine/frame/Engine.h"
#include "engine/scene/ComponentRegistry.h"

#include <chrono>
#include <functional>
#include <thread>

namespace tilehost::host::test {

class FrameLoop {
  public:
    explicit FrameLoop(void (*registerComponents)(engine::ComponentRegistry&))
    {
        registerComponents(engine.GetWorld().Registry());
        engine.GetWorld().CreateGameObject("DOV");
    }

    // Steps empty frames until `done` holds; false when it still does not after `maxFrames`.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 20000)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine.Step(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // lets the I/O thread run
        }
        return done();
    }

    // Waits without stepping (so nothing is delivered) until `done` holds.
    static bool WaitUntil(const std::function<bool()>& done, int maxPolls = 20000)
    {
        for (int i = 0; i < maxPolls && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    }

    engine::Engine engine;
};

} // namespace tilehost::host::test
