#pragma once
// Scene-file form of a sprite held in a list field: {"asset": "path", "kind": "Sprite"} (a path
// naming a sheet's sprite as "sheet/sprite"), or null. A path the resolver does not know reads as
// an empty entry with a warning.
#include "engine/assets/Sprite.h"
#include "engine/core/Log.h"
#include "engine/scene/FieldTable.h"

#include <memory>

namespace tilehost::engine {

template <> struct FieldCodec<std::shared_ptr<Sprite>> {
    static void Read(const rapidjson::Value& v, std::shared_ptr<Sprite>& out, FieldReader& r)
    {
        AssetRef ref = r.Asset(v);
        out = ref.Get<Sprite>();
        if (!out && !ref.path.empty()) LogWarning("no Sprite asset '" + ref.path + "' for a sprite list");
    }
    static rapidjson::Value Write(const std::shared_ptr<Sprite>& value, FieldWriter& w)
    {
        AssetRef ref;
        ref.kind = "Sprite";
        if (value) ref.value = value;
        return w.Asset(ref);
    }
};

} // namespace tilehost::engine
