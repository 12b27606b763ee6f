#pragma once
// Fields, methods and constructors of Java classes found by name through reflection, the overload
// chosen by how well the arguments fit its parameter types, and values converted both ways.
#include "engine/platform/JavaObject.h"
#include "engine/platform/JniSupport.h"

#include <string>
#include <vector>

namespace tilehost::engine::jni {

// A parameter, field or result type: its binary name ("int", "java.lang.String") and class.
struct JavaType {
    std::string name;
    jclass cls = nullptr; // a local reference
    bool IsPrimitive() const;
};

struct FieldInfo {
    jfieldID id = nullptr;
    JavaType type;
};

enum class MemberKind { Instance, Static, Constructor };

struct MethodInfo {
    jmethodID id = nullptr;
    JavaType result; // "void" for constructors
    std::vector<JavaType> parameters;
};

// The public field `name` of `cls` (static or not as asked); tilehost::Error naming both.
FieldInfo FindField(JNIEnv& env, jclass cls, const std::string& className, const std::string& name,
                    bool isStatic);
// The public method (or constructor) that the arguments fit best; tilehost::Error when none fits
// or two fit equally well.
MethodInfo FindMethod(JNIEnv& env, jclass cls, const std::string& className, const std::string& name,
                      MemberKind kind, const JavaArgs& args);

// The argument as a value of `type`; tilehost::Error when it does not fit.
jvalue ToJava(JNIEnv& env, const JavaValue& value, const JavaType& type, const std::string& what);
// A result of reference type: null is nothing, a string is text, anything else a handle.
JavaValue FromJavaObject(JNIEnv& env, jobject object);
// A field's value.
JavaValue ReadField(JNIEnv& env, jobject target, const FieldInfo& field, bool isStatic);
void WriteField(JNIEnv& env, jobject target, const FieldInfo& field, bool isStatic, const JavaValue& value,
                const std::string& what);
// Calls the method (on `target`, or on the class `target` for statics) with converted arguments.
JavaValue Invoke(JNIEnv& env, jobject target, const MethodInfo& method, MemberKind kind, const JavaArgs& args,
                 const std::string& what);

// How scripts see a value's type in messages ("integer", "string", "java.util.ArrayList").
std::string DescribeValue(const JavaValue& value);

} // namespace tilehost::engine::jni
