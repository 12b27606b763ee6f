#pragma once
// The scripts' way into the phone's native SDK on Android: generic access to Java classes and
// objects through the engine's Java interop, and the SDK's two fixed calls (package version,
// sharing a link to WeChat). Errors (a missing class, method or field, a Java exception) are
// tilehost::Error with the Java side's text; without a Java VM every call fails with
// "Java interop is not available here".
#include "engine/platform/JavaObject.h"

#include <memory>
#include <optional>
#include <string>

namespace tilehost::host {

class AndroidPlatform {
  public:
    static constexpr const char* kNativeClass = "com.tallowmere.vimek.sdk.Native";
    static constexpr const char* kWXInterfaceClass = "com.tallowmere.vimek.sdk.WXInterface";

    std::shared_ptr<engine::JavaClass> GetJavaClass(const std::string& className);
    // A static field holding an object (a string field gives its text).
    engine::JavaValue GetJavaStaticObject(const std::shared_ptr<engine::JavaClass>& jc,
                                          const std::string& objName);
    // An object field: a static one when `jc` is a class handle, an instance field of an object.
    engine::JavaValue GetJavaObject(const engine::JavaRef& jc, const std::string& objName);
    // Static methods of the class of that name (a new class handle for each call).
    void CallVoidApi(const std::string& jcName, const std::string& funName, const engine::JavaArgs& args);
    // The string result; none for a null string. An error when the method returns anything else.
    std::optional<std::string> CallStringApi(const std::string& jcName, const std::string& funName,
                                             const engine::JavaArgs& args);
    // The current activity: the player class's static field "currentActivity"; none when unset.
    engine::JavaRef GetCurrentJavaObject();
    // An instance method of the current activity; its result is ignored.
    void CallSdkApi(const std::string& apiName, const engine::JavaArgs& args);

    std::string GetApkVersion();
    bool HasWebView() const { return true; }
    // WXInterface.shareURLToWX(url, title, description, iconpath).
    void ShareURLToWX(const std::string& title, const std::string& description, const std::string& url,
                      const std::string& iconpath);
};

// The iOS counterpart: no operations.
class IosPlatform {};

} // namespace tilehost::host
