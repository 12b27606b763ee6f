/*
 * Queues text messages under a mutex and later hands them to scene components. Post only appends,
 * so posting threads never touch the scene. DeliverPending takes the whole queue at once, looks up
 * each target in the world and passes the message to Deliver, which offers it to the object's
 * receivers.
 */
#include "engine/platform/NativeMessages.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/scene/Handle.h"
#include "engine/scene/World.h"

#include <exception>

namespace tilehost::engine {

std::mutex NativeMessages::s_mutex;
std::vector<NativeMessage> NativeMessages::s_pending;

void NativeMessages::Post(NativeMessage message)
{
    std::lock_guard lock(s_mutex);
    s_pending.push_back(std::move(message));
}

NativeMessage NativeMessages::Parse(std::string_view text)
{
    const auto first = text.find(':');
    // Splits at the first two colons only: "DOV/Platform:OnReady:a:b" gives the text "a:b". An
    // empty text is accepted.
    const auto second = first == std::string_view::npos ? first : text.find(':', first + 1);
    if (second == std::string_view::npos || first == 0 || second == first + 1)
        throw Error("a native message is OBJECT:METHOD:TEXT, got '" + std::string(text) + "'");
    return {std::string(text.substr(0, first)), std::string(text.substr(first + 1, second - first - 1)),
            std::string(text.substr(second + 1))};
}

namespace {

// One message to every receiver of its object that has the method; false when none has it.
// Receivers may destroy components or the object itself: everything is held by handle.
bool Deliver(GameObject& target, const NativeMessage& message)
{
    const Handle<GameObject> object(target);
    // Collected first, because a receiver may change the component list while it runs.
    std::vector<Handle<Component>> components;
    for (Component* component : target.Components())
        if (dynamic_cast<MessageReceiver*>(component)) components.emplace_back(component);
    bool received = false;
    for (const auto& component : components) {
        if (object.IsNull()) break;
        auto* receiver = dynamic_cast<MessageReceiver*>(component.Get());
        if (receiver == nullptr) continue;
        try {
            // The |= does not short-circuit, so later receivers are still called after one has
            // accepted.
            received |= receiver->ReceiveMessage(message.method, message.text);
        } catch (const std::exception& e) {
            // A throw counts as received; otherwise the caller would also warn that no component
            // has the method.
            received = true;
            LogException(e.what(), "native message " + message.method + " to '" + message.object + "'");
        }
    }
    return received;
}

} // namespace

int NativeMessages::DeliverPending(World& world)
{
    std::vector<NativeMessage> batch;
    {
        std::lock_guard lock(s_mutex);
        // Swapping keeps the lock short and lets receivers call Post without deadlock. What they
        // post waits for the next call.
        batch.swap(s_pending);
    }
    for (const auto& message : batch) {
        GameObject* object = world.Find(message.object);
        if (object == nullptr)
            LogWarning("native message " + message.method + ": no active object '" + message.object + "'");
        else if (!Deliver(*object, message))
            LogWarning("native message " + message.method + " to '" + message.object +
                       "': no component has that method");
    }
    // Messages that found no object or receiver are counted too.
    return static_cast<int>(batch.size());
}

} // namespace tilehost::engine
