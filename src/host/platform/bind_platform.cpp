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
engine::JavaArgs ArgsOf(const Args& args)
{
    return args.value_or(engine::JavaArgs{});
}
} // namespace

void BindPlatform(lua::Registry& r)
{
    r.Class<AndroidPlatform>("AndroidPlatform")
        .Constructor<>()
        .Method("GetJavaClass", &AndroidPlatform::GetJavaClass)
        .Method("GetJavaStaticObject", &AndroidPlatform::GetJavaStaticObject)
        .Method("GetJavaObject", &AndroidPlatform::GetJavaObject)
        .Method("CallVoidApi", [](AndroidPlatform& p, const std::string& jcName, const std::string& funName,
                                  const Args& args) { p.CallVoidApi(jcName, funName, ArgsOf(args)); })
        .Method("CallStringApi",
                [](AndroidPlatform& p, const std::string& jcName, const std::string& funName,
                   const Args& args) { return p.CallStringApi(jcName, funName, ArgsOf(args)); })
        .Method("GetCurrentJavaObject", &AndroidPlatform::GetCurrentJavaObject)
        .Method("CallSdkApi", [](AndroidPlatform& p, const std::string& apiName,
                                 const Args& args) { p.CallSdkApi(apiName, ArgsOf(args)); })
        .Method("GetApkVersion", &AndroidPlatform::GetApkVersion)
        .Method("HasWebView", &AndroidPlatform::HasWebView)
        .Method("ShareURLToWX", &AndroidPlatform::ShareURLToWX);

    r.Class<IosPlatform>("IosPlatform").Constructor<>();

    r.Class<PlatformManager>("PlatformManager")
        .Static("GetInstance", [] { return PlatformManager::GetInstance(); })
        .Method("InitCrashReporter", &PlatformManager::InitCrashReporter)
        .Method("SetUserId", &PlatformManager::SetUserId);

    r.Class<PlatformResponse>("PlatformResponse")
        .Base<engine::Behaviour>()
        .Field("m_onMessage", &PlatformResponse::m_onMessage)
        .Method("OnReceiveMessage", &PlatformResponse::OnReceiveMessage)
        .Method("OnMessage", &PlatformResponse::OnMessage);
}

} // namespace tilehost::host
