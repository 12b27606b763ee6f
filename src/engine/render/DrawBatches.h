#pragma once
// Cuts a frame's draw list into runs of neighbouring items that share texture, clip rect and blend
// mode: each run becomes one geometry call. Order is kept (no sorting): later items draw over
// earlier ones exactly as the UI listed them.
#include "engine/ui/canvas/DrawList.h"

#include <cstddef>
#include <vector>

namespace tilehost::engine {

struct DrawBatch {
    const Texture* texture = nullptr;
    std::optional<ClipRect> clip;
    BlendMode blend = BlendMode::Alpha;
    std::size_t firstItem = 0; // the run is items [firstItem, endItem), empty ones skipped
    std::size_t endItem = 0;
    std::size_t vertexCount = 0;
    std::size_t indexCount = 0;
};

// Replaces `out` with the runs of `list`. Items without triangles are left out (they neither draw
// nor split a run).
void BuildDrawBatches(const DrawList& list, std::vector<DrawBatch>& out);

} // namespace tilehost::engine
