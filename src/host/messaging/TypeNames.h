#pragma once
// Readable names of C++ types and exceptions, for listings and error texts.
#include <exception>
#include <string>
#include <typeinfo>

namespace tilehost::host {

// The demangled name of `type`, in the host's own terms: "tilehost::host::PLOV::MessageObject"
// reads "PLOV.MessageObject".
std::string TypeName(const std::type_info& type);

template <class T> std::string TypeNameOf()
{
    return TypeName(typeid(T));
}

// Type, message and trace of an exception: "tilehost::lua::ScriptError: boom\nstack ...".
std::string ExceptionText(const std::exception_ptr& error);

// The message and the trace of an exception, apart; the trace is empty when it has none.
struct ErrorParts {
    std::string message;
    std::string trace;
};
ErrorParts SplitError(const std::exception_ptr& error);

} // namespace tilehost::host
