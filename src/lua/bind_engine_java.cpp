// Java interop under Host.Engine: class handles (Host.Engine.JavaClass("java.util.ArrayList")) and
// object handles, fields and calls by name; arguments are a table of plain values and handles.
// Host.Engine.JavaVm.classPath tells whether the game's Java classes were given.
#include "lua/AnyValue.h"
#include "lua/BindEngine.h"

#include "engine/platform/JavaObject.h"
#include "engine/platform/JavaVm.h"

#include <optional>

namespace tilehost::lua {

namespace {
using engine::JavaArgs;
using engine::JavaClass;
using engine::JavaObject;
using engine::JavaValue;
using Args = std::optional<JavaArgs>;
struct JavaVmStatics {};
} // namespace

namespace detail {

void BindEngineJava(Registry& r)
{
    // The class path the VM gets (--java-classpath): empty when no Java classes were given.
    r.Class<JavaVmStatics>("Engine.JavaVm").StaticProperty("classPath", [] {
        return engine::JavaVm::ClassPath();
    });

    r.Class<JavaObject>("Engine.JavaObject")
        .Property("className", &JavaObject::ClassName)
        .Method("Get", &JavaObject::Get)
        .Method("Set", &JavaObject::Set)
        .Method("Call", [](JavaObject& o, const std::string& method,
                           const Args& args) { return o.Call(method, args.value_or(JavaArgs{})); })
        .Method("ToString", &JavaObject::ToString);

    r.Class<JavaClass>("Engine.JavaClass")
        .Base<JavaObject>()
        .Factory([](const std::string& name) { return JavaClass::Find(name); })
        .Property("name", [](const JavaClass& c) { return c.Name(); })
        .Method("GetStatic", &JavaClass::GetStatic)
        .Method("SetStatic", &JavaClass::SetStatic)
        .Method("CallStatic",
                [](JavaClass& c, const std::string& method, const Args& args) {
                    return c.CallStatic(method, args.value_or(JavaArgs{}));
                })
        .Method("New", [](JavaClass& c, const Args& args) { return c.New(args.value_or(JavaArgs{})); });
}

} // namespace detail
} // namespace tilehost::lua
