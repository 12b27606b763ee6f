/*
 * Reaches Java classes, fields and methods through the engine's JavaClass and JavaRef handles and
 * narrows the variant results to what callers expect. GetJavaStaticObject and GetJavaObject pass
 * what they read through RequireObject, while the calls by class name look the class up anew each
 * time. CallSdkApi gets its target from GetCurrentJavaObject, and the last two methods are
 * CallStringApi and CallVoidApi with fixed class and method names. No state is kept between calls.
 */
#include "host/platform/AndroidPlatform.h"

#include "engine/core/Error.h"
#include "engine/platform/JavaVm.h"

namespace tilehost::host {

namespace {

using engine::JavaValue;

// Object fields only: a primitive field read as an object is a mistake worth naming.
JavaValue RequireObject(JavaValue value, const std::string& what)
{
    // Null, text and object values pass through unchanged, so a null field is not an error here,
    // while a field read as std::int64_t 5 throws.
    if (std::holds_alternative<bool>(value) || std::holds_alternative<std::int64_t>(value) ||
        std::holds_alternative<double>(value))
        throw Error(what + " holds a plain value, not an object");
    return value;
}

} // namespace

std::shared_ptr<engine::JavaClass> AndroidPlatform::GetJavaClass(const std::string& className)
{
    return engine::JavaClass::Find(className);
}

JavaValue AndroidPlatform::GetJavaStaticObject(const std::shared_ptr<engine::JavaClass>& jc,
                                               const std::string& objName)
{
    // Tested before anything else because both the read and its error text dereference jc.
    if (!jc) throw Error("AndroidPlatform.GetJavaStaticObject: no class handle for '" + objName + "'");
    return RequireObject(jc->GetStatic(objName), "static field '" + objName + "' of " + jc->Name());
}

JavaValue AndroidPlatform::GetJavaObject(const engine::JavaRef& jc, const std::string& objName)
{
    // The null test must precede the cast: a null handle also fails the cast and would then be
    // dereferenced by jc->Get.
    if (!jc) throw Error("AndroidPlatform.GetJavaObject: no handle for '" + objName + "'");
    // A class handle has no instance to read an instance field from: its fields are the statics.
    if (auto cls = std::dynamic_pointer_cast<engine::JavaClass>(jc))
        return RequireObject(cls->GetStatic(objName), "field '" + objName + "' of " + cls->Name());
    return RequireObject(jc->Get(objName), "field '" + objName + "'");
}

void AndroidPlatform::CallVoidApi(const std::string& jcName, const std::string& funName,
                                  const engine::JavaArgs& args)
{
    engine::JavaClass::Find(jcName)->CallStatic(funName, args);
}

std::optional<std::string> AndroidPlatform::CallStringApi(const std::string& jcName,
                                                          const std::string& funName,
                                                          const engine::JavaArgs& args)
{
    const JavaValue result = engine::JavaClass::Find(jcName)->CallStatic(funName, args);
    // A null string becomes nullopt, which stays distinct from an empty string returned as a
    // present value.
    if (std::holds_alternative<std::monostate>(result)) return std::nullopt;
    if (const auto* text = std::get_if<std::string>(&result)) return *text;
    throw Error("Java method " + jcName + "." + funName + " returns no string");
}

engine::JavaRef AndroidPlatform::GetCurrentJavaObject()
{
    const JavaValue activity =
        engine::JavaClass::Find(engine::JavaVm::kPlayerClass)->GetStatic("currentActivity");
    // A field holding anything but an object reference gives a null handle rather than an error;
    // CallSdkApi turns that into one.
    if (const auto* ref = std::get_if<engine::JavaRef>(&activity)) return *ref;
    return nullptr;
}

void AndroidPlatform::CallSdkApi(const std::string& apiName, const engine::JavaArgs& args)
{
    const engine::JavaRef activity = GetCurrentJavaObject();
    if (!activity)
        throw Error("AndroidPlatform.CallSdkApi(" + apiName + "): there is no current Java activity");
    activity->Call(apiName, args);
}

std::string AndroidPlatform::GetApkVersion()
{
    // A null version becomes an empty string, but a result of another type still throws out of
    // CallStringApi.
    return CallStringApi(kNativeClass, "getApkVersion", {}).value_or("");
}

void AndroidPlatform::ShareURLToWX(const std::string& title, const std::string& description,
                                   const std::string& url, const std::string& iconpath)
{
    // The Java method takes url first, unlike this function's own parameters. All four are
    // strings, so a swapped pair would compile unnoticed.
    CallVoidApi(kWXInterfaceClass, "shareURLToWX", {url, title, description, iconpath});
}

} // namespace tilehost::host
