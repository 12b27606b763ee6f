#pragma once
// One queued notification: a name and an optional payload of any type.
#include <any>
#include <string>
#include <typeinfo>
#include <vector>

namespace tilehost::host::PLOV {

// A list of untyped values (a payload of several arguments).
using ObjectList = std::vector<std::any>;

class MessageObject {
  public:
    // Named after the record's own type: "PLOV.MessageObject".
    MessageObject();
    MessageObject(std::string msgName, std::any ev);
    virtual ~MessageObject() = default;

    std::any MsgValue; // may be empty (none)
    std::string MsgName;

  protected:
    // For derived records, which pass typeid of themselves to be named after their type.
    explicit MessageObject(const std::type_info& recordType);
};

// The qualified name of a host type as scripts see it, "::" read as ".", without the host's own
// top namespaces ("PLOV.MessageObject").
std::string QualifiedTypeName(const std::type_info& type);

} // namespace tilehost::host::PLOV
