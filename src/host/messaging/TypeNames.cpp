/*
 * Turns C++ type information and caught exceptions into readable text, either as one line that
 * follows the chain of nested exceptions or as a message and a trace kept apart.
 */
#include "host/messaging/TypeNames.h"

#include "engine/core/TypeText.h"
#include "lua/ErrorBridge.h"

namespace tilehost::host {

std::string TypeName(const std::type_info& type)
{
    return engine::DemangledName(type);
}

namespace {
void AppendText(std::string& out, const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // The typeid of a reference to a polymorphic object gives the thrown type, not
        // std::exception.
        out += TypeName(typeid(e));
        out += ": ";
        out += e.what();
        // An exception thrown with std::throw_with_nested carries its cause, so the text recurses
        // outermost first: "A: x ---> B: y".
        if (const auto* nested = dynamic_cast<const std::nested_exception*>(&e);
            nested && nested->nested_ptr()) {
            out += " ---> ";
            AppendText(out, nested->nested_ptr());
        }
    } catch (...) {
        out += "unknown exception";
    }
}
} // namespace

std::string ExceptionText(const std::exception_ptr& error)
{
    std::string out;
    if (error) AppendText(out, error);
    return out;
}

ErrorParts SplitError(const std::exception_ptr& error)
{
    if (!error) return {};
    try {
        // Only a ScriptError supplies a trace, so its handler stands ahead of the general one.
        std::rethrow_exception(error);
    } catch (const lua::ScriptError& e) {
        return {e.Message(), e.Traceback()};
    } catch (const std::exception& e) {
        return {e.what(), {}};
    } catch (...) {
        return {"unknown exception", {}};
    }
}

} // namespace tilehost::host
