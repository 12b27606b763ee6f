#pragma once
// Hashes std::string and std::string_view alike, so maps keyed by names can be searched with a
// view without building a string (std::unordered_map<std::string, V, NameHash, std::equal_to<>>).
#include <cstddef>
#include <functional>
#include <string_view>

namespace tilehost::engine {

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept
    {
        return std::hash<std::string_view>()(name);
    }
};

} // namespace tilehost::engine
