#pragma once
// A component field that names an asset by path. The engine itself loads no assets: a resolver
// set on the World (by the resource layer) turns the path into the loaded asset, kept here as a
// std::any holding a std::shared_ptr<T>.
#include <any>
#include <functional>
#include <memory>
#include <string>

namespace tilehost::engine {

struct AssetRef {
    std::string path; // relative to the game's resources, without extension
    std::string kind; // asset kind asked for ("Texture", "AudioClip", ...); empty: any
    std::any value;   // std::shared_ptr<T> of the loaded asset, or empty

    template <class T> std::shared_ptr<T> Get() const
    {
        auto* p = std::any_cast<std::shared_ptr<T>>(&value);
        return p ? *p : nullptr;
    }
    bool IsEmpty() const { return path.empty() && !value.has_value(); }
};

// Returns the loaded asset for (path, kind), or an empty std::any when there is none.
using AssetResolver = std::function<std::any(const std::string& path, const std::string& kind)>;

} // namespace tilehost::engine
