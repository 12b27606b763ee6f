#include "host/messaging/NotificationManager.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "host/core/SingletonProvider.h"
#include "host/messaging/MainComponent.h"
#include "host/messaging/TypeNames.h"

#include <exception>

namespace tilehost::host::PLOV {

std::shared_ptr<NotificationManager> NotificationManager::Instance()
{
    return SingletonProvider<NotificationManager>::Instance();
}

void NotificationManager::Subscribe(const std::string& msgName, const MsgCallback& msgCallback)
{
    std::lock_guard lock(m_lock);
    auto& entry = registedCallbacks[msgName];
    if (entry) {
        for (const auto& cb : *entry)
            if (cb == msgCallback) return;
    }
    auto list = entry ? std::make_shared<CallbackList>(*entry) : std::make_shared<CallbackList>();
    list->push_back(msgCallback);
    entry = std::move(list);
}

void NotificationManager::UnSubscribe(const std::string& msgName, const MsgCallback& msgCallback)
{
    std::lock_guard lock(m_lock);
    auto it = registedCallbacks.find(msgName);
    if (it == registedCallbacks.end() || !it->second) return;
    const CallbackList& current = *it->second;
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (current[i] == msgCallback) {
            auto list = std::make_shared<CallbackList>(current);
            list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
            it->second = std::move(list);
            return;
        }
    }
}

void NotificationManager::Notify(const std::string& MsgName, std::optional<ObjectList> MsgParam)
{
    std::any payload;
    if (MsgParam) {
        if (MsgParam->size() == 1)
            payload = std::move(MsgParam->front());
        else
            payload = std::move(*MsgParam);
    }
    Post(MsgName, std::move(payload));
}

void NotificationManager::WarnIfNothingPumps(const std::string& msgName)
{
    // Only `main` calls Update; without one in the scenes nothing is ever delivered, silently.
    if (m_pumped || !engine::EngineLog::Instance().IsMainThread() || m_pumpChecked.exchange(true)) return;
    engine::World* world = engine::World::Current();
    if (world == nullptr) return;
    for (engine::GameObject* root : world->RootObjects())
        if (!root->GetComponentsInChildren<main>(true).empty()) return;
    engine::LogWarning(
        "PLOV.NotificationManager.Notify(\"" + msgName +
        "\"): no object in the loaded scenes has the boot component main, so notifications are "
        "never delivered; add {\"type\": \"main\"} to the components of \"DOV\" in the first scene");
}

void NotificationManager::Post(const std::string& MsgName, std::any payload)
{
    WarnIfNothingPumps(MsgName);
    std::lock_guard lock(m_lock);
    if (!registedCallbacks.contains(MsgName)) return;
    auto& queue = isInCalling.load(std::memory_order_acquire) ? delayedNotifyMsgs : realCallbacks;
    queue.emplace_back(MsgName, std::move(payload));
}

void NotificationManager::Update()
{
    m_pumped = true;
    std::unique_lock lock(m_lock);
    // A nested pump would clear the list its caller is walking.
    if (m_dispatching) throw Error("NotificationManager.Update called from inside a dispatch");
    if (realCallbacks.empty()) {
        for (auto& msg : delayedNotifyMsgs)
            realCallbacks.push_back(std::move(msg));
        delayedNotifyMsgs.clear();
        return;
    }
    isInCalling.store(true, std::memory_order_release);
    m_dispatching = true;
    struct Finish {
        NotificationManager& self;
        std::unique_lock<std::recursive_mutex>& lock;
        ~Finish()
        {
            self.realCallbacks.clear();
            self.m_dispatching = false;
            // Cleared before the lock goes: a post that slipped in between would land in the
            // delayed list behind the same thread's later posts and be delivered out of order.
            isInCalling.store(false, std::memory_order_release);
            lock.unlock();
        }
    } finish{*this, lock};
    // Notify during the walk goes to delayedNotifyMsgs, so realCallbacks stays as it is.
    for (const auto& msg : realCallbacks)
        Dispatch(msg);
}

void NotificationManager::Dispatch(const MessageObject& msg)
{
    auto it = registedCallbacks.find(msg.MsgName);
    if (it == registedCallbacks.end()) {
        engine::LogInfo("MSG_ALREADY_DELETED:" + msg.MsgName);
        return;
    }
    // The list is read again before every step: callbacks may subscribe, unsubscribe or reset.
    std::uint64_t generation = m_generation;
    for (std::size_t i = 0;; ++i) {
        if (generation != m_generation) {
            it = registedCallbacks.find(msg.MsgName);
            generation = m_generation;
            if (it == registedCallbacks.end()) return;
        }
        if (!it->second || i >= it->second->size()) return;
        std::shared_ptr<const CallbackList> list = it->second; // keeps the callback alive while it runs
        const MsgCallback& callback = (*list)[i];
        if (callback.IsEmpty()) continue;
        if (!callback.IsAlive()) {
            // It can never run again: said once, then dropped, and the next one moves into slot i.
            engine::LogWarning("[NotificationManager.Update]: callback " + callback.Name() + " of " +
                               msg.MsgName + " removed: its script environment is gone");
            UnSubscribe(msg.MsgName, callback);
            --i;
            continue;
        }
        try {
            callback(msg);
        } catch (...) {
            engine::LogError("CallbackError:" + msg.MsgName + " : " +
                             ExceptionText(std::current_exception()));
        }
    }
}

void NotificationManager::Reset()
{
    // Locked too: other threads may post (and so read the map) at any time.
    std::lock_guard lock(m_lock);
    std::map<std::string, std::shared_ptr<const CallbackList>> kept;
    for (const auto& [name, list] : registedCallbacks)
        if (name.starts_with('_')) kept.emplace(name, list);
    registedCallbacks = std::move(kept);
    ++m_generation;
}

std::string NotificationManager::PrintMsg() const
{
    std::lock_guard lock(m_lock);
    std::string text;
    for (const auto& [name, list] : registedCallbacks) {
        if (!list || list->empty()) continue;
        text += name + ":" + std::to_string(list->size()) + "\n";
        for (const auto& cb : *list)
            text += "\t" + cb.Name() + "--" + cb.TargetText() + "\n";
    }
    return text;
}

} // namespace tilehost::host::PLOV
