#pragma once
// The scene fields of a component class, by name: how each one is read from a scene or template
// file and written back when a live object is cloned. One table serves the loader and Instantiate.
//
// Field values in files: numbers, booleans, strings, [x, y] / [x, y, z] for vectors, arrays for
// lists, {"ref": "id"} for an object or component of the same file, {"asset": "path", "kind": "K"}
// for an asset, null for none.
#include "engine/core/Error.h"
#include "engine/core/Quaternion.h"
#include "engine/scene/AssetRef.h"
#include "engine/scene/Handle.h"

#include <rapidjson/document.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace tilehost::engine {

class Component;
class GameObject;

// What a field needs from the loader while it reads.
class FieldReader {
  public:
    virtual ~FieldReader() = default;
    // The object a reference value names, or nullptr for null; a reference to nothing known throws.
    virtual Object* Reference(const rapidjson::Value& value) = 0;
    virtual AssetRef Asset(const rapidjson::Value& value) = 0;
};

// What a field needs while a live object is written out for cloning.
class FieldWriter {
  public:
    virtual ~FieldWriter() = default;
    virtual rapidjson::Value Reference(const Object* object) = 0;
    virtual rapidjson::Value Asset(const AssetRef& asset) = 0;
    virtual rapidjson::Document::AllocatorType& Allocator() = 0;
};

// Conversion of one field type; specialised below for the supported kinds.
template <class T, class = void> struct FieldCodec;

template <> struct FieldCodec<bool> {
    static void Read(const rapidjson::Value& v, bool& out, FieldReader&)
    {
        if (!v.IsBool()) throw Error("expected true or false");
        out = v.GetBool();
    }
    static rapidjson::Value Write(bool value, FieldWriter&) { return rapidjson::Value(value); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const rapidjson::Value& v, T& out, FieldReader&)
    {
        if (!v.IsNumber()) throw Error("expected a number");
        if constexpr (std::is_floating_point_v<T>) {
            out = static_cast<T>(v.GetDouble());
        } else {
            if (!v.IsInt64() && !v.IsUint64()) throw Error("expected a whole number");
            if (v.IsUint64() ? !std::in_range<T>(v.GetUint64()) : !std::in_range<T>(v.GetInt64()))
                throw Error("number out of range");
            out = v.IsUint64() ? static_cast<T>(v.GetUint64()) : static_cast<T>(v.GetInt64());
        }
    }
    static rapidjson::Value Write(T value, FieldWriter&)
    {
        if constexpr (std::is_floating_point_v<T>)
            return rapidjson::Value(static_cast<double>(value));
        else if constexpr (std::is_signed_v<T>)
            return rapidjson::Value(static_cast<std::int64_t>(value));
        else
            return rapidjson::Value(static_cast<std::uint64_t>(value));
    }
};

template <class T> struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    using U = std::underlying_type_t<T>;
    static void Read(const rapidjson::Value& v, T& out, FieldReader& r)
    {
        U raw{};
        FieldCodec<U>::Read(v, raw, r);
        out = static_cast<T>(raw);
    }
    static rapidjson::Value Write(T value, FieldWriter& w)
    {
        return FieldCodec<U>::Write(static_cast<U>(value), w);
    }
};

template <> struct FieldCodec<std::string> {
    static void Read(const rapidjson::Value& v, std::string& out, FieldReader&)
    {
        if (!v.IsString()) throw Error("expected a string");
        out.assign(v.GetString(), v.GetStringLength());
    }
    static rapidjson::Value Write(const std::string& value, FieldWriter& w)
    {
        return rapidjson::Value(value.c_str(), static_cast<rapidjson::SizeType>(value.size()), w.Allocator());
    }
};

// Reads [a, b, ...] of exactly n numbers.
void ReadFloats(const rapidjson::Value& v, float* out, int n);
rapidjson::Value WriteFloats(const float* values, int n, FieldWriter& w);

template <> struct FieldCodec<Vector2> {
    static void Read(const rapidjson::Value& v, Vector2& out, FieldReader&) { ReadFloats(v, &out.x, 2); }
    static rapidjson::Value Write(const Vector2& value, FieldWriter& w)
    {
        return WriteFloats(&value.x, 2, w);
    }
};

template <> struct FieldCodec<Vector3> {
    static void Read(const rapidjson::Value& v, Vector3& out, FieldReader&) { ReadFloats(v, &out.x, 3); }
    static rapidjson::Value Write(const Vector3& value, FieldWriter& w)
    {
        return WriteFloats(&value.x, 3, w);
    }
};

// [x, y, z, w].
template <> struct FieldCodec<Quaternion> {
    static void Read(const rapidjson::Value& v, Quaternion& out, FieldReader&) { ReadFloats(v, &out.x, 4); }
    static rapidjson::Value Write(const Quaternion& value, FieldWriter& w)
    {
        return WriteFloats(&value.x, 4, w);
    }
};

template <> struct FieldCodec<AssetRef> {
    static void Read(const rapidjson::Value& v, AssetRef& out, FieldReader& r) { out = r.Asset(v); }
    static rapidjson::Value Write(const AssetRef& value, FieldWriter& w) { return w.Asset(value); }
};

// A reference to a game object or a component. A reference to an object where a component is
// wanted takes that object's first component of the type, and the other way round.
// The candidates are the target itself, its game object, then that object's components in order.
std::vector<Object*> ReferenceCandidates(Object* target);

template <class T> struct FieldCodec<Handle<T>> {
    static void Read(const rapidjson::Value& v, Handle<T>& out, FieldReader& r)
    {
        Object* target = r.Reference(v);
        if (target == nullptr) {
            out = nullptr;
            return;
        }
        for (Object* candidate : ReferenceCandidates(target)) {
            if (auto* t = dynamic_cast<T*>(candidate)) {
                out = Handle<T>(t);
                return;
            }
        }
        throw Error("the reference names an object of another kind");
    }
    static rapidjson::Value Write(const Handle<T>& value, FieldWriter& w) { return w.Reference(value.Get()); }
};

template <class T> struct FieldCodec<std::vector<T>> {
    static void Read(const rapidjson::Value& v, std::vector<T>& out, FieldReader& r)
    {
        if (!v.IsArray()) throw Error("expected a list");
        std::vector<T> items(v.Size());
        for (rapidjson::SizeType i = 0; i < v.Size(); ++i)
            FieldCodec<T>::Read(v[i], items[i], r);
        out = std::move(items);
    }
    static rapidjson::Value Write(const std::vector<T>& value, FieldWriter& w)
    {
        rapidjson::Value list(rapidjson::kArrayType);
        for (const auto& item : value)
            list.PushBack(FieldCodec<T>::Write(item, w), w.Allocator());
        return list;
    }
};

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const rapidjson::Value&, FieldReader&)> read;
    // Empty for a field that files may give but clones leave out (another field carries it).
    std::function<rapidjson::Value(const Component&, FieldWriter&)> write;
};

class FieldTable {
  public:
    // A data member of C (the registered class or one of its bases).
    template <class C, class M> FieldTable& Add(std::string name, M C::*member)
    {
        return Add(FieldInfo{std::move(name),
                             [member](Component& c, const rapidjson::Value& v, FieldReader& r) {
                                 FieldCodec<M>::Read(v, static_cast<C&>(c).*member, r);
                             },
                             [member](const Component& c, FieldWriter& w) {
                                 return FieldCodec<M>::Write(static_cast<const C&>(c).*member, w);
                             }});
    }

    // A property reached through a getter and a setter.
    template <class C, class M> FieldTable& Add(std::string name, M (C::*get)() const, void (C::*set)(M))
    {
        using V = std::remove_cvref_t<M>;
        return Add(FieldInfo{std::move(name),
                             [set](Component& c, const rapidjson::Value& v, FieldReader& r) {
                                 V value{};
                                 FieldCodec<V>::Read(v, value, r);
                                 (static_cast<C&>(c).*set)(std::move(value));
                             },
                             [get](const Component& c, FieldWriter& w) {
                                 return FieldCodec<V>::Write((static_cast<const C&>(c).*get)(), w);
                             }});
    }

    // The same with a getter that returns a reference.
    template <class C, class M>
    FieldTable& Add(std::string name, const M& (C::*get)() const, void (C::*set)(M))
    {
        return Add(FieldInfo{std::move(name),
                             [set](Component& c, const rapidjson::Value& v, FieldReader& r) {
                                 M value{};
                                 FieldCodec<M>::Read(v, value, r);
                                 (static_cast<C&>(c).*set)(std::move(value));
                             },
                             [get](const Component& c, FieldWriter& w) {
                                 return FieldCodec<M>::Write((static_cast<const C&>(c).*get)(), w);
                             }});
    }

    FieldTable& Add(FieldInfo field); // replaces a field of the same name (a subclass's own)
    const FieldInfo* Find(std::string_view name) const;
    const std::vector<FieldInfo>& All() const { return m_fields; }

  private:
    std::vector<FieldInfo> m_fields;
};

} // namespace tilehost::engine
