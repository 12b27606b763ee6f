/*
 * Registers the platform classes with the Lua registry so that scripts can reach them. Methods
 * that take Java arguments are wrapped in lambdas that use ArgsOf to fill in an omitted list; the
 * others are bound directly. AndroidPlatform and IosPlatform can be constructed from a script,
 * PlatformManager is reached through GetInstance, and PlatformResponse is registered with
 * Behaviour as its base and no constructor. Each Doc call belongs to the entry before it, so the
 * order within a chain counts.
 */
#include "host/platform/bind_platform.h"

#include "host/platform/AndroidPlatform.h"
#include "host/platform/PlatformManager.h"
#include "host/platform/PlatformResponse.h"
#include "lua/AnyValue.h"
#include "lua/Registry.h"

namespace tilehost::host {

namespace {
// `args` may be left out: no arguments.
using Args = std::optional<engine::JavaArgs>;
// Maps nullopt to an empty list, so a missing args and an empty one lead to the same call.
engine::JavaArgs ArgsOf(const Args& args)
{
    return args.value_or(engine::JavaArgs{});
}
} // namespace

void BindPlatform(lua::Registry& r)
{
    // CallVoidApi, CallStringApi and CallSdkApi demand a JavaArgs in C++, so binding them directly
    // would lose the optional last argument. A change to one of their signatures has to be
    // repeated in its lambda.
    r.Class<AndroidPlatform>("AndroidPlatform")
        .Constructor<>()
        .Doc("the native SDK reached through Java interop")
        .Method("GetJavaClass", &AndroidPlatform::GetJavaClass)
        .Doc("className", "the Java class of that name")
        .Method("GetJavaStaticObject", &AndroidPlatform::GetJavaStaticObject)
        .Doc("jc, objName", "the static field objName of the class jc (a string field gives its text)")
        .Method("GetJavaObject", &AndroidPlatform::GetJavaObject)
        .Doc("jc, objName", "the field objName: static on a class handle, of the instance on an object")
        .Method("CallVoidApi", [](AndroidPlatform& p, const std::string& jcName, const std::string& funName,
                                  const Args& args) { p.CallVoidApi(jcName, funName, ArgsOf(args)); })
        .Doc("jcName, funName, args", "calls the static method funName of the class jcName")
        .Method("CallStringApi",
                [](AndroidPlatform& p, const std::string& jcName, const std::string& funName,
                   const Args& args) { return p.CallStringApi(jcName, funName, ArgsOf(args)); })
        .Doc("jcName, funName, args", "the same for a method returning a string; nil for a null string")
        .Method("GetCurrentJavaObject", &AndroidPlatform::GetCurrentJavaObject)
        .Doc("the current activity, or nil when unset")
        .Method("CallSdkApi", [](AndroidPlatform& p, const std::string& apiName,
                                 const Args& args) { p.CallSdkApi(apiName, ArgsOf(args)); })
        .Doc("apiName, args", "calls the instance method apiName of the current activity")
        .Method("GetApkVersion", &AndroidPlatform::GetApkVersion)
        .Doc("the package version the native SDK reports")
        .Method("HasWebView", &AndroidPlatform::HasWebView)
        .Doc("always true")
        .Method("ShareURLToWX", &AndroidPlatform::ShareURLToWX)
        .Doc("title, description, url, iconpath", "shares the link url to WeChat through the native SDK");

    // Only the constructor is bound, so a script that runs on both systems cannot call HasWebView
    // or any other AndroidPlatform method on this object.
    r.Class<IosPlatform>("IosPlatform").Constructor<>().Doc("the iOS bridge, which has no operations");

    // No constructor is bound because the C++ one is private to the class and its singleton base;
    // GetInstance is the scripts' way in.
    r.Class<PlatformManager>("PlatformManager")
        .Static("GetInstance", [] { return PlatformManager::GetInstance(); })
        .Doc("the platform manager, made on first use")
        .Method("InitCrashReporter", &PlatformManager::InitCrashReporter)
        .Doc("appId, isDebug, channelId, userId, version",
             "sets up the crash reporter for this game and player")
        .Method("SetUserId", &PlatformManager::SetUserId)
        .Doc("userId", "tells the crash reporter who the player is");

    // The field and OnReceiveMessage write the same single slot, so whichever a script sets last
    // is the callback in force. OnMessage is bound as well, which lets a script send a message
    // down the same path as the native side, key installation included.
    r.Class<PlatformResponse>("PlatformResponse")
        .Base<engine::Behaviour>()
        .Field("m_onMessage", &PlatformResponse::m_onMessage)
        .Doc("(msg)", "the script callback of native messages")
        .Method("OnReceiveMessage", &PlatformResponse::OnReceiveMessage)
        .Doc("callback(msg)",
             "calls callback(msg) for every text message from the native side (nil removes it)")
        .Method("OnMessage", &PlatformResponse::OnMessage)
        .Doc("msg",
             "handles one native message: the callback, then the RSA key of a \"WhoAMI:<key>\" message");
}

} // namespace tilehost::host
