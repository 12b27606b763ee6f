/*
 * Loads libjvm, starts one Java VM per process on first need, and gives the interop code its JNI
 * helpers. Env and IsAvailable both go through Vm, which runs StartVm once under g_mutex and
 * remembers the result, good or bad. The class path therefore has to be set before either of them
 * is called. Env also attaches the calling thread, and the helpers take the environment it
 * returns, turning pending Java exceptions into Error. In the other direction, Java's sendMessage
 * lands in SendMessage, which queues the text with NativeMessages.
 */
#if TILEHOST_HAVE_JNI
#include "engine/platform/JavaVm.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/platform/JniSupport.h"
#include "engine/platform/NativeMessages.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include <dlfcn.h>

namespace tilehost::engine {

namespace {

std::mutex g_mutex;
std::string g_classPath;
JavaVM* g_vm = nullptr;
bool g_tried = false; // a process gets one VM: a failed start is not retried

// The user's JAVA_HOME when set (also when it holds no VM: that is what they asked for), else
// the JDK the build was configured with.
std::string LibraryPath()
{
    // An empty JAVA_HOME counts as unset.
    if (const char* home = std::getenv("JAVA_HOME"); home && *home)
        return std::string(home) + "/lib/server/libjvm.so";
    return TILEHOST_JVM_LIBRARY;
}

// Player.sendMessage(object, method, text) from any Java thread.
void JNICALL SendMessage(JNIEnv* env, jclass, jstring object, jstring method, jstring text)
{
    // A C++ exception must not unwind into the VM's frames, so it becomes a Java exception, which
    // is raised once this function returns. A null argument does not throw here: ToUtf8 makes it
    // "".
    try {
        NativeMessages::Post({jni::ToUtf8(*env, object), jni::ToUtf8(*env, method), jni::ToUtf8(*env, text)});
    } catch (const std::exception& e) {
        // When FindClass itself fails, it leaves its own exception pending and Java sees that one
        // instead.
        if (jclass error = env->FindClass("java/lang/IllegalArgumentException"))
            env->ThrowNew(error, e.what());
    }
}

// A failure here costs only messages from Java. The VM stays usable, so nothing is reported to
// StartVm.
void RegisterPlayerClass(JNIEnv& env)
{
    jclass player = env.FindClass("tilehost/engine/Player");
    if (player == nullptr) {
        // The failed lookup leaves an exception pending, and most JNI calls are not allowed until
        // it is cleared.
        env.ExceptionClear();
        LogWarning(std::string("Java VM: the engine's player class ") + JavaVm::kPlayerClass +
                   " is not on the class path; Java code cannot send native messages");
        return;
    }
    // The signature stands for three String arguments and a void result. It must match both the
    // Java declaration and the parameters of SendMessage after env and class.
    JNINativeMethod send{const_cast<char*>("sendMessage"),
                         const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
                         reinterpret_cast<void*>(SendMessage)};
    if (env.RegisterNatives(player, &send, 1) != JNI_OK) env.ExceptionClear();
    env.DeleteLocalRef(player);
}

JavaVM* StartVm()
{
    const std::string library = LibraryPath();
    // RTLD_NOW makes unresolved symbols fail here rather than in the middle of a call. The handle
    // is not closed, because a running VM needs its code to stay mapped.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        LogWarning("Java VM: cannot load " + library + ": " + ::dlerror());
        return nullptr;
    }
    using CreateVm = jint (*)(JavaVM**, void**, void*);
    auto create = reinterpret_cast<CreateVm>(::dlsym(handle, "JNI_CreateJavaVM"));
    if (create == nullptr) {
        LogWarning("Java VM: " + library + " has no JNI_CreateJavaVM");
        return nullptr;
    }
    // The engine's classes come first, so they win over a class of the same name in the user's
    // entries. With "a.jar:b.jar" set, the option ends in ":a.jar:b.jar".
    std::string classPath = std::string("-Djava.class.path=") + TILEHOST_ENGINE_JAVA_CLASSES;
    if (!g_classPath.empty()) classPath += ":" + g_classPath;
    // -Xrs: interrupts and termination stay with the application, not the VM's shutdown.
    std::vector<std::string> texts{classPath, "-Xrs", "-Djava.awt.headless=true"};
    std::vector<JavaVMOption> options;
    // The options point into the strings of texts, so texts must not grow or go away before create
    // returns.
    for (auto& t : texts)
        options.push_back({t.data(), nullptr});
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    // An option the VM does not know makes the start fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    // On success the calling thread is already attached and env belongs to it.
    if (const jint status = create(&vm, reinterpret_cast<void**>(&env), &args); status != JNI_OK) {
        LogWarning("Java VM: " + library + " would not start (JNI status " + std::to_string(status) + ")");
        return nullptr;
    }
    RegisterPlayerClass(*env);
    return vm;
}

JavaVM* Vm()
{
    // The lock is held for the whole start, so threads that arrive meanwhile wait and then get the
    // same VM. The mutex is not recursive: nothing reached from StartVm may call Vm, SetClassPath
    // or IsRunning.
    std::lock_guard lock(g_mutex);
    if (!g_tried) {
        // Set before the attempt, so a start that throws also counts as tried.
        g_tried = true;
        g_vm = StartVm();
    }
    return g_vm;
}

// Threads other than the one that started the VM are attached on first use and detached when
// they end.
struct Attachment {
    JavaVM* vm = nullptr;
    ~Attachment()
    {
        if (vm) vm->DetachCurrentThread();
    }
};

// For c of U+10000 and above only. U+1F600 less 0x10000 is 0xF600; its top ten bits, 0x3D, give
// 0xD83D.
jchar HighSurrogate(char32_t c)
{
    return static_cast<jchar>(0xD800 + ((c - 0x10000) >> 10));
}

// The low ten bits of the same 0xF600 are 0x200, which gives 0xDE00.
jchar LowSurrogate(char32_t c)
{
    return static_cast<jchar>(0xDC00 + ((c - 0x10000) & 0x3FF));
}

} // namespace

void JavaVm::SetClassPath(std::string classPath)
{
    std::lock_guard lock(g_mutex);
    // Setting the same path again after the start is harmless and passes without a warning.
    if (g_tried && classPath != g_classPath) {
        LogWarning("Java VM: already started; the class path '" + classPath + "' comes too late");
        return;
    }
    if (!g_tried) g_classPath = std::move(classPath);
}

const std::string& JavaVm::ClassPath()
{
    return g_classPath;
}

bool JavaVm::IsAvailable()
{
    return Vm() != nullptr;
}

// Unlike IsAvailable, this does not start the VM, though it waits for a start in progress.
bool JavaVm::IsRunning()
{
    std::lock_guard lock(g_mutex);
    return g_vm != nullptr;
}

namespace jni {

JNIEnv& Env()
{
    JavaVM* vm = Vm();
    if (vm == nullptr) throw Error(JavaVm::kUnavailable);
    JNIEnv* env = nullptr;
    // The thread that started the VM and Java's own threads are attached already. They skip this
    // branch, so they are not detached by Attachment.
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8) == JNI_EDETACHED) {
        if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK)
            throw Error("Java VM: cannot attach this thread");
        // Constructed only on threads attached here; its destructor runs at thread exit and
        // detaches them.
        thread_local Attachment attachment;
        attachment.vm = vm;
    }
    // GetEnv can also fail with something other than JNI_EDETACHED, which leaves env null.
    if (env == nullptr) throw Error(JavaVm::kUnavailable);
    return *env;
}

void ThrowIfException(JNIEnv& env, const std::string& what)
{
    if (!env.ExceptionCheck()) return;
    jthrowable thrown = env.ExceptionOccurred();
    // Cleared before the lookups below, which JNI does not allow with an exception pending.
    env.ExceptionClear();
    std::string text = "a Java exception";
    LocalFrame frame(env);
    if (jclass throwable = env.FindClass("java/lang/Throwable")) {
        jmethodID toString = env.GetMethodID(throwable, "toString", "()Ljava/lang/String;");
        auto description = toString ? static_cast<jstring>(env.CallObjectMethod(thrown, toString)) : nullptr;
        // toString may throw as well, or its lookup may fail. Either way the generic text stays
        // and the caller still gets an Error.
        if (env.ExceptionCheck())
            env.ExceptionClear();
        else if (description)
            text = ToUtf8(env, description);
    } else {
        env.ExceptionClear();
    }
    // This reference was made before the frame was pushed, so popping the frame would not release
    // it.
    env.DeleteLocalRef(thrown);
    throw Error(what + ": " + text);
}

LocalFrame::LocalFrame(JNIEnv& env, jint capacity) : m_env(env), m_pushed(env.PushLocalFrame(capacity) == 0)
{
    // A failed push leaves an OutOfMemoryError pending, which must not outlive the switch to a C++
    // exception.
    if (!m_pushed) {
        env.ExceptionClear();
        throw Error("Java VM: out of local references");
    }
}

LocalFrame::~LocalFrame()
{
    // Passing null carries no reference out of the frame, so a result must be copied or made
    // global before the frame ends.
    if (m_pushed) m_env.PopLocalFrame(nullptr);
}

jstring NewString(JNIEnv& env, std::string_view utf8)
{
    if (!IsValidUtf8(utf8)) throw Error("text for Java is not valid UTF-8");
    std::vector<jchar> units;
    // UTF-16 never needs more units than UTF-8 has bytes (four bytes become two units), so one
    // reservation is enough.
    units.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t c = NextCodePoint(utf8, pos);
        if (c < 0x10000) {
            units.push_back(static_cast<jchar>(c));
        } else {
            units.push_back(HighSurrogate(c));
            units.push_back(LowSurrogate(c));
        }
    }
    jstring text = env.NewString(units.data(), static_cast<jsize>(units.size()));
    ThrowIfException(env, "Java string");
    return text;
}

std::string ToUtf8(JNIEnv& env, jstring text)
{
    if (text == nullptr) return {};
    const jsize length = env.GetStringLength(text);
    std::vector<jchar> units(static_cast<std::size_t>(length));
    env.GetStringRegion(text, 0, length, units.data());
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        // Only a high half directly followed by a low half is joined, and ++i consumes the second.
        // For D83D DE00: 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        AppendUtf8(out, c); // a lone surrogate becomes U+FFFD
    }
    return out;
}

// The object must not be null. The method is looked up on its runtime class, and the result is a
// local reference the caller has to release.
jobject CallObjectMethod(JNIEnv& env, jobject object, const char* name, const char* signature)
{
    jclass cls = env.GetObjectClass(object);
    jmethodID method = env.GetMethodID(cls, name, signature);
    env.DeleteLocalRef(cls);
    // Checked before the call, since a failed lookup gives a null method ID that must not be used.
    ThrowIfException(env, std::string("Java method ") + name);
    jobject result = env.CallObjectMethod(object, method);
    ThrowIfException(env, std::string("Java method ") + name);
    return result;
}

std::string ClassName(JNIEnv& env, jclass cls)
{
    // A jclass is itself a java.lang.Class object, so getName is called on it like on any other
    // object.
    auto name = static_cast<jstring>(CallObjectMethod(env, cls, "getName", "()Ljava/lang/String;"));
    std::string text = ToUtf8(env, name);
    env.DeleteLocalRef(name);
    return text;
}

} // namespace jni
} // namespace tilehost::engine
#endif
