#pragma once
// Text messages from native code to a named method of a named scene object ("send a message
// from native code"). Any thread may post; the frame loop delivers them on the main thread at the
// start of the next frame, in posting order, to every component of the object that has a
// message method of that name.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tilehost::engine {

class World;

// A component that takes native text messages. Returns false when it has no method `method`.
class MessageReceiver {
  public:
    virtual bool ReceiveMessage(std::string_view method, const std::string& text) = 0;

  protected:
    ~MessageReceiver() = default;
};

struct NativeMessage {
    std::string object; // a name or a path ("DOV/Platform"), found as World::Find finds it
    std::string method;
    std::string text;
};

class NativeMessages {
  public:
    // Any thread.
    static void Post(NativeMessage message);

    // "OBJECT:METHOD:TEXT" (the text may hold further ':'); throws tilehost::Error when the
    // object or the method part is empty or missing.
    static NativeMessage Parse(std::string_view text);

    // Main thread: delivers what was posted before the call. A receiver that throws is logged
    // as an exception (naming object and method) and the other receivers still get the message;
    // a message without object or receiver is logged as a warning. Returns how many went out.
    static int DeliverPending(World& world);

  private:
    static std::mutex s_mutex;
    static std::vector<NativeMessage> s_pending;
};

} // namespace tilehost::engine
