// Java interop in a build without a JDK: every operation fails with JavaVm::kUnavailable.
#if !TILEHOST_HAVE_JNI
#include "engine/core/Error.h"
#include "engine/platform/JavaObject.h"
#include "engine/platform/JavaVm.h"

namespace tilehost::engine {

namespace {
std::string g_classPath;

// Being noreturn, this lets the members below that return a value end without a return statement.
[[noreturn]] void Unavailable()
{
    throw Error(JavaVm::kUnavailable);
}
} // namespace

// There is no VM start to race with or come too late for, so the path is just kept, and ClassPath
// gives back the last one set.
void JavaVm::SetClassPath(std::string classPath)
{
    g_classPath = std::move(classPath);
}
const std::string& JavaVm::ClassPath()
{
    return g_classPath;
}
bool JavaVm::IsAvailable()
{
    return false;
}
bool JavaVm::IsRunning()
{
    return false;
}

// Adopt and Find throw before they make a handle, so neither leaves a global reference here that
// would need releasing.
JavaObject::~JavaObject() = default;
JavaRef JavaObject::Adopt(_jobject*)
{
    Unavailable();
}
std::string JavaObject::ClassName() const
{
    Unavailable();
}
std::string JavaObject::ToString() const
{
    Unavailable();
}
JavaValue JavaObject::Get(const std::string&) const
{
    Unavailable();
}
void JavaObject::Set(const std::string&, const JavaValue&)
{
    Unavailable();
}
JavaValue JavaObject::Call(const std::string&, const JavaArgs&)
{
    Unavailable();
}
// Callers that want a class get the error here, at the first step, before any static member or
// constructor is tried.
std::shared_ptr<JavaClass> JavaClass::Find(const std::string&)
{
    Unavailable();
}
JavaValue JavaClass::GetStatic(const std::string&) const
{
    Unavailable();
}
void JavaClass::SetStatic(const std::string&, const JavaValue&)
{
    Unavailable();
}
JavaValue JavaClass::CallStatic(const std::string&, const JavaArgs&)
{
    Unavailable();
}
JavaRef JavaClass::New(const JavaArgs&)
{
    Unavailable();
}

} // namespace tilehost::engine
#endif
