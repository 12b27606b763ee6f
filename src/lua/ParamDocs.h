#pragma once
// The parameter names of a `.Doc("type, listener(eventData)", ...)` line: each parameter's name
// and, for a callback, the names of the arguments it is called with, which `tilehost api` and the
// editor annotations show in place of the numbered ones ("fun(eventData: Engine.BaseEventData)").
#include <string>
#include <string_view>
#include <vector>

namespace tilehost::lua {

struct ParamDoc {
    std::string name;
    std::vector<std::string> callbackArgs; // empty unless the name is followed by "(...)"
};

// "type, listener(eventData)" → {"type"}, {"listener", {"eventData"}}; "" → none. Throws Error
// for an unclosed or stray parenthesis.
std::vector<ParamDoc> ParseParamDocs(std::string_view params);

// A callback type with its arguments named: "fun(a1: integer): boolean" with {"index"} is
// "fun(index: integer): boolean". Throws Error when `type` is not a callback of that many
// arguments.
std::string NameCallbackArgs(std::string_view type, const std::vector<std::string>& names);

} // namespace tilehost::lua
