#pragma once
// The base of mesh effects: a component beside a graphic that changes the graphic's mesh after
// the graphic filled it, and marks the graphic dirty when it is enabled, disabled or changed.
#include "engine/scene/Behaviour.h"
#include "engine/ui/canvas/Graphic.h"

namespace tilehost::engine {

class BaseMeshEffect : public Behaviour, public IMeshModifier {
  public:
    // The graphic on the same object, or nullptr.
    Graphic* GetGraphic() const;
    // Asks the graphic for a rebuild (call after changing a setting).
    void Refresh() const;

  protected:
    void OnEnable() override { Refresh(); }
    void OnDisable() override { Refresh(); }
};

} // namespace tilehost::engine
