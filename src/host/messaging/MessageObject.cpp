/*
 * Derives a message's default name from its C++ type.
 */
#include "host/messaging/MessageObject.h"

#include "host/messaging/TypeNames.h"

namespace tilehost::host::PLOV {

std::string QualifiedTypeName(const std::type_info& type)
{
    std::string name = TypeName(type);
    // Longer prefix first: were `tilehost::` tried first, `tilehost::host::PLOV::MessageObject`
    // would keep its `host::`.
    for (const char* prefix : {"tilehost::host::", "tilehost::"}) {
        if (name.starts_with(prefix)) {
            name.erase(0, std::char_traits<char>::length(prefix));
            break;
        }
    }
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // compare clamps at the end of the string, so a single last colon is copied unchanged.
        if (name.compare(i, 2, "::") == 0) {
            out += '.';
            // Steps over the second colon.
            ++i;
        } else {
            out += name[i];
        }
    }
    return out;
}

MessageObject::MessageObject() : MessageObject(typeid(MessageObject)) {}

// MsgValue stays empty.
MessageObject::MessageObject(const std::type_info& recordType) : MsgName(QualifiedTypeName(recordType)) {}

MessageObject::MessageObject(std::string msgName, std::any ev)
    : MsgValue(std::move(ev)), MsgName(std::move(msgName))
{
}

} // namespace tilehost::host::PLOV
