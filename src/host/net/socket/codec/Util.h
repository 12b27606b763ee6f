#pragma once
// Type names of the body codec's protos and the wire type each one is written with.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tilehost::host {

// How a proto type name is encoded; every name that is not a primitive is a message type.
enum class ValueKind { UInt32, SInt32, Float, Double, String, UInt64, SInt64, Message };

class Util {
  public:
    Util();

    // True for the seven simple type names (the integers and the floating-point types).
    bool isSimpleType(std::string_view type) const;
    // Wire type of a type name: the entry of typeMap, 2 for any other name.
    int containType(std::string_view type) const;

    // Classifies a type name without a map lookup (used on every value).
    static ValueKind kindOf(std::string_view type);
    static bool isSimpleKind(ValueKind kind)
    {
        return kind != ValueKind::String && kind != ValueKind::Message;
    }
    static int wireTypeOf(ValueKind kind);

    std::vector<std::string> types;
    std::map<std::string, int, std::less<>> typeMap;
};

} // namespace tilehost::host
