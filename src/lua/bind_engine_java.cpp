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
    }).Doc("the class path the Java VM gets; empty when no Java classes were given");

    r.Class<JavaObject>("Engine.JavaObject")
        .Property("className", &JavaObject::ClassName)
        .Doc("the binary name of the object's class (\"java.util.ArrayList\")")
        .Method("Get", &JavaObject::Get)
        .Doc("field", "the value of a public instance field (inherited ones too)")
        .Method("Set", &JavaObject::Set)
        .Doc("field, value", "sets a public instance field")
        .Method("Call", [](JavaObject& o, const std::string& method,
                           const Args& args) { return o.Call(method, args.value_or(JavaArgs{})); })
        .Doc("method, args", "calls a public instance method with a table of plain values and handles")
        .Method("ToString", &JavaObject::ToString)
        .Doc("Java's toString() of the object");

    r.Class<JavaClass>("Engine.JavaClass")
        .Base<JavaObject>()
        .Factory([](const std::string& name) { return JavaClass::Find(name); })
        .Doc("name", "the class \"com.example.Native\" or \"com/example/Native\"; an error when there is none")
        .Property("name", [](const JavaClass& c) { return c.Name(); })
        .Doc("the class name with dots")
        .Method("GetStatic", &JavaClass::GetStatic)
        .Doc("field", "the value of a public static field")
        .Method("SetStatic", &JavaClass::SetStatic)
        .Doc("field, value", "sets a public static field")
        .Method("CallStatic",
                [](JavaClass& c, const std::string& method, const Args& args) {
                    return c.CallStatic(method, args.value_or(JavaArgs{}));
                })
        .Doc("method, args", "calls a public static method with a table of plain values and handles")
        .Method("New", [](JavaClass& c, const Args& args) { return c.New(args.value_or(JavaArgs{})); })
        .Doc("args", "a new instance through the public constructor that fits the arguments");
}

} // namespace detail
} // namespace tilehost::lua
