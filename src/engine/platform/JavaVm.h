#pragma once
// The Java VM behind Java interop. On the desktop the JDK's own VM (libjvm) is loaded and started
// on first use, with the engine's Java classes (the player class) and the class path given with
// --java-classpath; a phone build takes the VM the app already runs in. Without a VM (a build
// without a JDK, a machine without libjvm, a VM that would not start) every interop call fails
// with kUnavailable, never a crash.
#include <string>

namespace tilehost::engine {

class JavaVm {
  public:
    static constexpr const char* kUnavailable = "Java interop is not available here";
    // The engine's player class on the Java side: its static field "currentActivity" is the
    // current activity, and its native sendMessage(object, method, text) posts a native message.
    static constexpr const char* kPlayerClass = "tilehost.engine.Player";

    // Extra class path entries (':'-separated) for the VM; only before it starts.
    static void SetClassPath(std::string classPath);
    static const std::string& ClassPath();

    // Starts the VM on the first call; false when there is none (the reason is logged once).
    static bool IsAvailable();
    static bool IsRunning();
};

} // namespace tilehost::engine
