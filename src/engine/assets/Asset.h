#pragma once
// The base of every loaded asset kind (textures, sprites, fonts, audio clips, text, materials,
// animation clips, animator controllers, object templates, bundle manifests).
//
// Assets are owned by std::shared_ptr: the asset caches, the bundles they came from and the
// components that use them. Weak holders take a Handle<T>, which reports the asset released
// once its last owner let go, or once it was destroyed on purpose (a bundle unloaded with
// "destroy what was loaded from it"); a destroyed asset keeps its memory until its owners go.
#include "engine/scene/Object.h"

#include <memory>

namespace tilehost::engine {

// enable_shared_from_this: whoever reaches an asset by pointer (the binding layer) can share its
// ownership instead of holding it weakly.
class Asset : public Object, public std::enable_shared_from_this<Asset> {
  public:
    // Handles report it released from now on; what it holds stays until its owners let go.
    void Destroy() { MarkDestroyed(); }

  protected:
    explicit Asset(std::string name) : Object(std::move(name)) {}
};

} // namespace tilehost::engine
