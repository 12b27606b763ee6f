#pragma once
// The parameter bag that the most general event listeners receive: a dictionary of untyped values
// under keys compared by value (strings by content). A bag made from a dictionary shares it.
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>

namespace tilehost::host {

class EventParams {
  public:
    using Key = std::variant<bool, std::int64_t, double, std::string>;
    using Dictionary = std::unordered_map<Key, std::any>;

    // A new empty dictionary.
    EventParams();
    // Shares `param`: changes through the bag are seen by its other holders. Must not be null.
    explicit EventParams(std::shared_ptr<Dictionary> param);

    // The value under `key`; none (empty) when there is no such key.
    std::any Get(const Key& key) const;
    // Stores `value` under `key`, replacing any earlier value.
    void Set(Key key, std::any value);

    const std::shared_ptr<Dictionary>& Param() const { return m_param; }

  private:
    std::shared_ptr<Dictionary> m_param;
};

using EventParamsPtr = std::shared_ptr<EventParams>;

} // namespace tilehost::host
