#pragma once
// The process-wide queue of named notifications. Any thread may post; delivery happens only in
// Update, which the boot component calls once per frame on the main thread. A notification
// posted outside a dispatch is delivered by the next Update; one posted during a dispatch waits
// for an Update that promotes it and the one after that delivers it.
#include "host/messaging/Callable.h"
#include "host/messaging/MessageObject.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace tilehost::host::PLOV {

class NotificationManager {
  public:
    using MsgCallback = Callable<MessageObject>;

    NotificationManager() = default;

    // The singleton (created on first use, not in the singleton registry).
    static std::shared_ptr<NotificationManager> Instance();

    // Called once by the boot component when it is created; nothing to do.
    void Init() {}

    // Adds the callback to the name's list unless an equal one is there. An empty callback
    // takes an empty slot, which dispatch skips.
    void Subscribe(const std::string& msgName, const MsgCallback& msgCallback);
    // Removes the first equal callback; the name keeps its entry, even when its list empties.
    void UnSubscribe(const std::string& msgName, const MsgCallback& msgCallback);

    // Queues a notification for a name that has an entry; drops it silently otherwise. The
    // payload is the one argument when there is exactly one, else the list itself; no list
    // (nullopt) gives no payload.
    void Notify(const std::string& MsgName, std::optional<ObjectList> MsgParam);
    template <class... A>
    requires(sizeof...(A) != 1 || !(std::is_convertible_v<A, std::optional<ObjectList>> &&
                                    ...)) void Notify(const std::string& MsgName, A&&... MsgParam)
    {
        if constexpr (sizeof...(A) == 1)
            Post(MsgName, std::any(std::forward<A>(MsgParam)...));
        else
            Post(MsgName, std::any(ObjectList{std::any(std::forward<A>(MsgParam))...}));
    }

    // One pump step: dispatches the pending notifications, or, when none is pending, promotes
    // those posted during the last dispatch. Throws when called from inside a dispatch.
    void Update();

    // Drops every subscription except those whose name begins with "_"; queued messages stay.
    void Reset();
    void Destroy() { Reset(); }

    // "name:count\n" then "\t<function>--<target>\n" per callback, for every name with callbacks.
    std::string PrintMsg() const;

    // True while Update is dispatching.
    static bool IsInCalling() { return isInCalling.load(std::memory_order_acquire); }

  private:
    using CallbackList = std::vector<MsgCallback>;
    void Post(const std::string& msgName, std::any payload);
    void WarnIfNothingPumps(const std::string& msgName);
    void Dispatch(const MessageObject& msg);

    mutable std::recursive_mutex m_lock;
    // Lists are replaced, never changed in place, so a dispatch can hold the one it calls from.
    std::map<std::string, std::shared_ptr<const CallbackList>> registedCallbacks;
    std::vector<MessageObject> delayedNotifyMsgs;
    std::vector<MessageObject> realCallbacks;
    bool m_dispatching = false;
    // Bumped by Reset, the one operation that removes entries (and so invalidates iterators).
    std::uint64_t m_generation = 0;
    std::atomic<bool> m_pumped{false};      // Update has run at least once
    std::atomic<bool> m_pumpChecked{false}; // the first notification looked for a `main`
    // Set and cleared under the lock; atomic for IsInCalling readers outside it.
    inline static std::atomic<bool> isInCalling{false};
};

} // namespace tilehost::host::PLOV
