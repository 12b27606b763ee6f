#pragma once
// What the Java interop code shares on top of JNI: the calling thread's environment, Java
// exceptions turned into tilehost::Error, local reference frames, and text both ways (JNI's own
// "modified UTF-8" differs from UTF-8 for NUL and characters above U+FFFF, so strings travel as
// UTF-16).
#include <jni.h>

#include <string>
#include <string_view>

namespace tilehost::engine::jni {

// The environment of the calling thread (attached on first use); throws tilehost::Error with
// JavaVm::kUnavailable when there is no VM.
JNIEnv& Env();

// When a Java exception is pending: clears it and throws tilehost::Error "`what`: <the
// exception's toString()>".
void ThrowIfException(JNIEnv& env, const std::string& what);

// Every local reference made while it lives is released when it ends.
class LocalFrame {
  public:
    explicit LocalFrame(JNIEnv& env, jint capacity = 32);
    ~LocalFrame();
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;

  private:
    JNIEnv& m_env;
    bool m_pushed;
};

// A Java string of UTF-8 text; tilehost::Error for ill-formed UTF-8.
jstring NewString(JNIEnv& env, std::string_view utf8);
// The UTF-8 text of a Java string (unpaired surrogates become U+FFFD); "" for null.
std::string ToUtf8(JNIEnv& env, jstring text);
// The binary name of a class ("java.lang.String", "int", "[I").
std::string ClassName(JNIEnv& env, jclass cls);
// The result of a no-argument method of `object` returning an object ("getName").
jobject CallObjectMethod(JNIEnv& env, jobject object, const char* name, const char* signature);

} // namespace tilehost::engine::jni
