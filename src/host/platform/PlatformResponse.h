#pragma once
// The receiver of text messages from the native side: each goes to the one script callback, and a
// "WhoAMI" message ("WhoAMI:<PEM public key>") installs the server's RSA public key.
#include "engine/platform/NativeMessages.h"
#include "engine/scene/Behaviour.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tilehost::engine {
class ComponentRegistry;
}

namespace tilehost::host {

class PlatformResponse : public engine::Behaviour, public engine::MessageReceiver {
  public:
    using MessageCallback = std::function<void(const std::string&)>;
    static constexpr const char* kWhoAmI = "WhoAMI";

    // Replaces the callback; an empty one removes it.
    void OnReceiveMessage(MessageCallback callback) { m_onMessage = std::move(callback); }
    // The callback first, then the key of a "WhoAMI" message. The key is installed even when the
    // callback raises; the callback's error then goes on to the caller. A key that does not
    // import is logged and the previous key stays.
    void OnMessage(const std::string& msg);

    // The key text of a "WhoAMI" message: the second ':'-separated piece of a message whose first
    // piece is "WhoAMI"; none for any other message.
    static std::optional<std::string> WhoAmIKey(std::string_view msg);

    // Native messages to "OnMessage".
    bool ReceiveMessage(std::string_view method, const std::string& text) override;

    MessageCallback m_onMessage;
};

void RegisterPlatformComponents(engine::ComponentRegistry& registry);

} // namespace tilehost::host
