/*
 * Builds batches in one pass over the list, extending the last one while texture, clip and blend
 * match, so only neighbours merge.
 */
#include "engine/render/DrawBatches.h"

namespace tilehost::engine {

void BuildDrawBatches(const DrawList& list, std::vector<DrawBatch>& out)
{
    out.clear();
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& item = list.items[i];
        if (item.indices.size() < 3 || item.vertices.empty()) continue;
        if (out.empty() || out.back().texture != item.texture || out.back().clip != item.clip ||
            out.back().blend != item.blend) {
            out.push_back({item.texture, item.clip, item.blend, i, i, 0, 0});
        }
        DrawBatch& batch = out.back();
        // The range may span skipped items, so DrawRun has to skip them again.
        batch.endItem = i + 1;
        batch.vertexCount += item.vertices.size();
        batch.indexCount += item.indices.size();
    }
}

} // namespace tilehost::engine
