/*
 * Maps proto type names to value kinds and wire types, either through tables filled at
 * construction or through static functions that need no instance.
 */
#include "host/net/socket/codec/Util.h"

#include <algorithm>

namespace tilehost::host {

Util::Util()
    : types{"uInt32", "sInt32", "int32", "uInt64", "sInt64", "float", "double"},
      typeMap{{"uInt32", 0}, {"sInt32", 0},  {"int32", 0}, {"double", 1},
              {"string", 2}, {"message", 2}, {"float", 5}}
{
}

bool Util::isSimpleType(std::string_view type) const
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

int Util::containType(std::string_view type) const
{
    auto it = typeMap.find(type);
    // The map's transparent comparator lets the string_view be looked up without building a
    // std::string.
    return it == typeMap.end() ? 2 : it->second;
}

ValueKind Util::kindOf(std::string_view type)
{
    if (type == "uInt32") return ValueKind::UInt32;
    if (type == "sInt32" || type == "int32") return ValueKind::SInt32;
    if (type == "float") return ValueKind::Float;
    if (type == "double") return ValueKind::Double;
    if (type == "string") return ValueKind::String;
    if (type == "uInt64") return ValueKind::UInt64;
    if (type == "sInt64") return ValueKind::SInt64;
    // An unknown name is no error here: it is classed as a message type.
    return ValueKind::Message;
}

// Gives the same number for a kind as containType gives for its name, for example 5 for float both
// ways, so a change to one must be made in the other.
int Util::wireTypeOf(ValueKind kind)
{
    switch (kind) {
    case ValueKind::UInt32:
    case ValueKind::SInt32:
        return 0;
    case ValueKind::Double:
        return 1;
    case ValueKind::Float:
        return 5;
    default:
        return 2;
    }
}

} // namespace tilehost::host
