/*
 * Wraps Java objects and classes in handles that own a global reference and can be used by member
 * name. Each access opens a local frame, looks the member up afresh with FindField or FindMethod,
 * and then reads, writes or calls it. The frame is declared before the lookup, because the types
 * found hold local references that must last through the access. JavaClass does the same for
 * statics and constructors, with the class object as target.
 */
#if TILEHOST_HAVE_JNI
#include "engine/platform/JavaObject.h"

#include "engine/core/Error.h"
#include "engine/platform/JavaMembers.h"
#include "engine/platform/JavaVm.h"

#include <algorithm>

namespace tilehost::engine {

using jni::LocalFrame;
using jni::MemberKind;

JavaObject::~JavaObject()
{
    // Once the VM has stopped, its references are gone and JNI must not be called.
    if (!JavaVm::IsRunning()) return;
    // A destructor must not let an error escape.
    try {
        jni::Env().DeleteGlobalRef(m_ref);
    } catch (const Error&) {
        // No environment for this thread any more: the reference goes with the VM.
    }
}

// Takes a new global reference and leaves the local one to the caller's frame. Null gives an empty
// handle.
JavaRef JavaObject::Adopt(_jobject* local)
{
    if (local == nullptr) return nullptr;
    JNIEnv& env = jni::Env();
    jobject global = env.NewGlobalRef(local);
    if (global == nullptr) throw Error("Java VM: out of global references");
    return JavaRef(new JavaObject(global));
}

std::string JavaObject::ClassName() const
{
    JNIEnv& env = jni::Env();
    LocalFrame frame(env);
    return jni::ClassName(env, env.GetObjectClass(m_ref));
}

std::string JavaObject::ToString() const
{
    JNIEnv& env = jni::Env();
    LocalFrame frame(env);
    return jni::ToUtf8(
        env, static_cast<jstring>(jni::CallObjectMethod(env, m_ref, "toString", "()Ljava/lang/String;")));
}

JavaValue JavaObject::Get(const std::string& field) const
{
    JNIEnv& env = jni::Env();
    LocalFrame frame(env);
    jclass cls = env.GetObjectClass(m_ref);
    const auto info = jni::FindField(env, cls, jni::ClassName(env, cls), field, false);
    return jni::ReadField(env, m_ref, info, false);
}

void JavaObject::Set(const std::string& field, const JavaValue& value)
{
    JNIEnv& env = jni::Env();
    LocalFrame frame(env);
    jclass cls = env.GetObjectClass(m_ref);
    // The name is used for the lookup and again in the message if the write fails.
    const std::string className = jni::ClassName(env, cls);
    const auto info = jni::FindField(env, cls, className, field, false);
    jni::WriteField(env, m_ref, info, false, value, "field '" + field + "' of Java class " + className);
}

JavaValue JavaObject::Call(const std::string& method, const JavaArgs& args)
{
    JNIEnv& env = jni::Env();
    LocalFrame frame(env);
    jclass cls = env.GetObjectClass(m_ref);
    const std::string className = jni::ClassName(env, cls);
    const auto info = jni::FindMethod(env, cls, className, method, MemberKind::Instance, args);
    return jni::Invoke(env, m_ref, info, MemberKind::Instance, args,
                       "Java method " + className + "." + method);
}

// Accepts dots or slashes: "java.util.Map" becomes "java/util/Map", the form FindClass wants.
std::shared_ptr<JavaClass> JavaClass::Find(const std::string& name)
{
    JNIEnv& env = jni::Env();
    std::string internal = name;
    std::replace(internal.begin(), internal.end(), '.', '/');
    // c_str() ends at the first null character, so a name containing one would look up a shorter
    // class name.
    if (internal.empty() || internal.find('\0') != std::string::npos)
        throw Error("no Java class '" + name + "'");
    LocalFrame frame(env);
    jclass cls = env.FindClass(internal.c_str());
    jni::ThrowIfException(env, "no Java class '" + name + "'");
    if (cls == nullptr) throw Error("no Java class '" + name + "'");
    // The local reference ends with the frame, so the handle needs its own.
    jobject global = env.NewGlobalRef(cls);
    if (global == nullptr) throw Error("Java VM: out of global references");
    // Built from the converted name, so both spellings give the same dotted m_name.
    std::string dotted = internal;
    std::replace(dotted.begin(), dotted.end(), '/', '.');
    return std::shared_ptr<JavaClass>(new JavaClass(global, std::move(dotted)));
}

JavaValue JavaClass::GetStatic(const std::string& field) const
{
    JNIEnv& env = jni::Env();
    LocalFrame frame(env);
    // Ref() is the class object itself, so it serves both for the lookup and as the target of the
    // access.
    const auto info = jni::FindField(env, static_cast<jclass>(Ref()), m_name, field, true);
    return jni::ReadField(env, Ref(), info, true);
}

void JavaClass::SetStatic(const std::string& field, const JavaValue& value)
{
    JNIEnv& env = jni::Env();
    LocalFrame frame(env);
    const auto info = jni::FindField(env, static_cast<jclass>(Ref()), m_name, field, true);
    jni::WriteField(env, Ref(), info, true, value, "static field '" + field + "' of Java class " + m_name);
}

JavaValue JavaClass::CallStatic(const std::string& method, const JavaArgs& args)
{
    JNIEnv& env = jni::Env();
    LocalFrame frame(env);
    const auto info =
        jni::FindMethod(env, static_cast<jclass>(Ref()), m_name, method, MemberKind::Static, args);
    return jni::Invoke(env, Ref(), info, MemberKind::Static, args, "Java method " + m_name + "." + method);
}

// Invoke returns a general value, and the new object is expected in it as a handle; another kind
// of value ends in the error.
JavaRef JavaClass::New(const JavaArgs& args)
{
    JNIEnv& env = jni::Env();
    LocalFrame frame(env);
    // "<init>" is not matched against anything: for constructors FindMethod goes by the arguments
    // alone.
    const auto info =
        jni::FindMethod(env, static_cast<jclass>(Ref()), m_name, "<init>", MemberKind::Constructor, args);
    JavaValue made =
        jni::Invoke(env, Ref(), info, MemberKind::Constructor, args, "Java constructor of " + m_name);
    if (auto* ref = std::get_if<JavaRef>(&made)) return *ref;
    throw Error("Java constructor of " + m_name + " gave no object");
}

} // namespace tilehost::engine
#endif
