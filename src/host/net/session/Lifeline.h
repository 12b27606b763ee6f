#pragma once
// Lets the callbacks an object hands to longer-lived holders (the channel, the heartbeat
// component) find out that it is gone, so they do nothing instead of touching freed memory.
// Main thread only.
#include <memory>
#include <utility>

namespace tilehost::host {

class Lifeline {
  public:
    Lifeline() = default;
    Lifeline(const Lifeline&) = delete;
    Lifeline& operator=(const Lifeline&) = delete;

    // `function` wrapped so that it runs only while the owner of this lifeline exists.
    template <class F> auto Guard(F function) const
    {
        return [alive = std::weak_ptr<const char>(m_token), function = std::move(function)](auto&&... args) {
            if (!alive.expired()) function(std::forward<decltype(args)>(args)...);
        };
    }

  private:
    std::shared_ptr<const char> m_token = std::make_shared<const char>('\0');
};

} // namespace tilehost::host
