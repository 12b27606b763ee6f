#pragma once
// What the registrations of an environment expose, for `tilehost api` and editor annotations.
#include "lua/Invoke.h"

#include <string>
#include <utility>
#include <vector>

namespace tilehost::lua {

struct MemberDoc {
    enum class Kind { Constructor, Method, StaticMethod, Property, StaticProperty };
    Kind kind;
    std::string name;
    const OverloadSet* overloads = nullptr; // callables: every signature
    TypeNameFn type = nullptr;              // properties: the value's type
    bool readable = false;
    bool writable = false;
    // What it is, in one line, and (members that read their arguments themselves) the
    // parameters as written ("MsgName, ..."). Callables with overloads keep theirs per overload.
    std::string summary;
    std::string rawParams;
    std::vector<std::string> callbackArgNames; // properties holding a callback: its arguments' names
};

struct ClassDoc {
    std::string name; // below Host: "KSV.Log"
    std::string base; // empty when none
    std::vector<MemberDoc> members;
};

struct EnumDoc {
    std::string name;
    std::vector<std::pair<std::string, long long>> values;
};

struct FunctionDoc {
    std::string name; // "Engine.WaitForSeconds"
    const OverloadSet* overloads = nullptr;
    std::string summary; // as MemberDoc's, for functions that read their arguments themselves
    std::string rawParams;
};

struct ApiDocs {
    std::vector<ClassDoc> classes;
    std::vector<EnumDoc> enums;
    std::vector<FunctionDoc> functions;
};

} // namespace tilehost::lua
