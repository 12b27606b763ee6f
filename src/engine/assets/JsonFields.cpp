/*
 * Reads typed fields out of parsed JSON and throws an Error that names the place when a value has
 * the wrong type. Callers pass that place as text, and the checks append what was expected.
 * Lookups by key build on Find: a required field throws when absent, while an optional one comes
 * back empty.
 */
#include "engine/assets/JsonFields.h"

#include "engine/core/Error.h"

#include <cmath>

namespace tilehost::engine::json {

// The object test comes first because RapidJSON allows FindMember on objects alone. The pointer
// refers into the document and is valid as long as that value is.
const rapidjson::Value* Find(const rapidjson::Value& object, const char* name)
{
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

const rapidjson::Value& Require(const rapidjson::Value& object, const char* name, const std::string& where)
{
    const rapidjson::Value* value = Find(object, name);
    if (value == nullptr) throw Error(where + " needs \"" + name + "\"");
    return *value;
}

std::string String(const rapidjson::Value& value, const std::string& what)
{
    if (!value.IsString()) throw Error(what + " must be a string");
    return std::string(value.GetString(), value.GetStringLength());
}

double Number(const rapidjson::Value& value, const std::string& what)
{
    if (!value.IsNumber() || !std::isfinite(value.GetDouble())) throw Error(what + " must be a number");
    return value.GetDouble();
}

bool Bool(const rapidjson::Value& value, const std::string& what)
{
    if (!value.IsBool()) throw Error(what + " must be true or false");
    return value.GetBool();
}

// Returns a view into the value, not a copy, so the document must outlive it.
const rapidjson::Value::ConstArray Array(const rapidjson::Value& value, const std::string& what)
{
    if (!value.IsArray()) throw Error(what + " must be an array");
    return value.GetArray();
}

void CheckObject(const rapidjson::Value& value, const std::string& what)
{
    if (!value.IsObject()) throw Error(what + " must be an object");
}

std::vector<float> Numbers(const rapidjson::Value& value, std::size_t count, const std::string& what)
{
    // Built up front because a wrong length and a bad element share this message.
    const std::string shape = what + " must be an array of " + std::to_string(count) + " numbers";
    if (!value.IsArray() || value.Size() != count) throw Error(shape);
    std::vector<float> numbers;
    for (const auto& item : value.GetArray()) {
        if (!item.IsNumber() || !std::isfinite(item.GetDouble())) throw Error(shape);
        numbers.push_back(static_cast<float>(item.GetDouble()));
    }
    return numbers;
}

std::optional<std::string> OptionalString(const rapidjson::Value& object, const char* name,
                                          const std::string& where)
{
    const rapidjson::Value* value = Find(object, name);
    // Absent is not the same as null here: a key holding JSON null is found and then refused by
    // String.
    if (value == nullptr) return std::nullopt;
    return String(*value, where + " \"" + name + "\"");
}

std::optional<double> OptionalNumber(const rapidjson::Value& object, const char* name,
                                     const std::string& where)
{
    const rapidjson::Value* value = Find(object, name);
    if (value == nullptr) return std::nullopt;
    // A key that is present must hold a finite number; a wrong type throws and is not treated as
    // absent.
    return Number(*value, where + " \"" + name + "\"");
}

} // namespace tilehost::engine::json
