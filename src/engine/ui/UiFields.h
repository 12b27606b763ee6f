#pragma once
// Scene-file forms of the UI's value types: colours as [r, g, b] or [r, g, b, a] (0..1), rects
// as [x, y, width, height], paddings as [left, right, top, bottom], selectable colour blocks as objects; and
// asset fields (sprites, textures, fonts) kept as the loaded asset.
#include "engine/core/Color.h"
#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldTable.h"
#include "engine/ui/layout/LayoutInterfaces.h"
#include "engine/ui/widgets/Selectable.h"

#include <memory>
#include <string>

namespace tilehost::engine {

template <> struct FieldCodec<Color> {
    static void Read(const rapidjson::Value& v, Color& out, FieldReader&)
    {
        if (!v.IsArray() || (v.Size() != 3 && v.Size() != 4))
            throw Error("expected [r, g, b] or [r, g, b, a]");
        float c[4] = {1, 1, 1, 1};
        ReadFloats(v, c, static_cast<int>(v.Size()));
        out = {c[0], c[1], c[2], c[3]};
    }
    static rapidjson::Value Write(const Color& value, FieldWriter& w) { return WriteFloats(&value.r, 4, w); }
};

template <> struct FieldCodec<Rect> {
    static void Read(const rapidjson::Value& v, Rect& out, FieldReader&) { ReadFloats(v, &out.x, 4); }
    static rapidjson::Value Write(const Rect& value, FieldWriter& w) { return WriteFloats(&value.x, 4, w); }
};

template <> struct FieldCodec<RectOffset> {
    static void Read(const rapidjson::Value& v, RectOffset& out, FieldReader&)
    {
        float p[4];
        ReadFloats(v, p, 4);
        out = {static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2]),
               static_cast<int>(p[3])};
    }
    static rapidjson::Value Write(const RectOffset& value, FieldWriter& w)
    {
        const float p[4] = {static_cast<float>(value.left), static_cast<float>(value.right),
                            static_cast<float>(value.top), static_cast<float>(value.bottom)};
        return WriteFloats(p, 4, w);
    }
};

// {"normalColor": [r, g, b, a], ..., "colorMultiplier": 1, "fadeDuration": 0.1}; keys left out
// keep their defaults.
template <> struct FieldCodec<ColorBlock> {
    using Colors = Color ColorBlock::*;
    static constexpr std::pair<const char*, Colors> kColors[] = {
        {"normalColor", &ColorBlock::normalColor},     {"highlightedColor", &ColorBlock::highlightedColor},
        {"pressedColor", &ColorBlock::pressedColor},   {"selectedColor", &ColorBlock::selectedColor},
        {"disabledColor", &ColorBlock::disabledColor},
    };
    static void Read(const rapidjson::Value& v, ColorBlock& out, FieldReader& r)
    {
        if (!v.IsObject()) throw Error("expected an object of colours");
        ColorBlock block;
        for (const auto& [key, member] : kColors)
            if (auto it = v.FindMember(key); it != v.MemberEnd())
                FieldCodec<Color>::Read(it->value, block.*member, r);
        if (auto it = v.FindMember("colorMultiplier"); it != v.MemberEnd())
            FieldCodec<float>::Read(it->value, block.colorMultiplier, r);
        if (auto it = v.FindMember("fadeDuration"); it != v.MemberEnd())
            FieldCodec<float>::Read(it->value, block.fadeDuration, r);
        out = block;
    }
    static rapidjson::Value Write(const ColorBlock& value, FieldWriter& w)
    {
        rapidjson::Value out(rapidjson::kObjectType);
        for (const auto& [key, member] : kColors)
            out.AddMember(rapidjson::StringRef(key), FieldCodec<Color>::Write(value.*member, w),
                          w.Allocator());
        out.AddMember("colorMultiplier", static_cast<double>(value.colorMultiplier), w.Allocator());
        out.AddMember("fadeDuration", static_cast<double>(value.fadeDuration), w.Allocator());
        return out;
    }
};

// A field holding a std::shared_ptr<A> through a getter and a setter of component C; in files
// {"asset": "path", "kind": kind}. A path the resolver does not know leaves the field empty
// with a warning naming the component and the path.
template <class C, class A>
FieldInfo AssetField(std::string name, std::string kind, const std::shared_ptr<A>& (C::*get)() const,
                     void (C::*set)(std::shared_ptr<A>))
{
    return FieldInfo{name,
                     [name, kind, set](Component& c, const rapidjson::Value& v, FieldReader& r) {
                         AssetRef ref = r.Asset(v);
                         auto asset = ref.Get<A>();
                         if (!asset && !ref.path.empty())
                             LogWarning("'" + c.Name() + "': no " + kind + " asset '" + ref.path +
                                        "' for field " + name);
                         (static_cast<C&>(c).*set)(std::move(asset));
                     },
                     [kind, get](const Component& c, FieldWriter& w) {
                         const auto& asset = (static_cast<const C&>(c).*get)();
                         AssetRef ref;
                         ref.kind = kind;
                         if (asset) ref.value = asset;
                         return w.Asset(ref);
                     }};
}

} // namespace tilehost::engine
