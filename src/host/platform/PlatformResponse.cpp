/*
 * Takes text messages from the native side and hands each to the script callback, then to
 * RSAHelper if it carries a key. ReceiveMessage is the entry by method name, OnMessage does the
 * work, and WhoAmIKey recognises the message and cuts out the key.
 */
#include "host/platform/PlatformResponse.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "host/security/RSAHelper.h"

#include <exception>

namespace tilehost::host {

std::optional<std::string> PlatformResponse::WhoAmIKey(std::string_view msg)
{
    // Only a message that starts as one: a share result or other text that merely mentions
    // "WhoAMI" must not replace the server's key.
    const auto first = msg.find(':');
    if (first == std::string_view::npos || msg.substr(0, first) != kWhoAmI) return std::nullopt;
    const auto second = msg.find(':', first + 1);
    // For "WhoAMI:abc:x" first is 6 and second is 10, so three characters from position 7 give
    // "abc". Without a second colon the rest of the message is taken, and "WhoAMI:" alone gives an
    // empty key, not nullopt.
    return std::string(msg.substr(first + 1, second == std::string_view::npos ? second : second - first - 1));
}

void PlatformResponse::OnMessage(const std::string& msg)
{
    std::exception_ptr callbackError;
    if (m_onMessage) {
        try {
            m_onMessage(msg);
        } catch (...) {
            // Held back so that the key step below still runs.
            callbackError = std::current_exception();
        }
    }
    if (const auto key = WhoAmIKey(msg)) {
        try {
            RSAHelper::InitKey(*key);
        } catch (const std::exception& e) {
            engine::LogError(std::string("[PlatformResponse.OnMessage]: ") + e.what());
        }
    }
    if (callbackError) std::rethrow_exception(callbackError);
}

bool PlatformResponse::ReceiveMessage(std::string_view method, const std::string& text)
{
    if (method != "OnMessage") return false;
    OnMessage(text);
    return true;
}

void RegisterPlatformComponents(engine::ComponentRegistry& registry)
{
    registry.Register<PlatformResponse>("PlatformResponse").Application();
}

} // namespace tilehost::host
