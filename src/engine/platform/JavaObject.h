#pragma once
// Java objects and classes as the engine's interop sees them: handles that hold a global
// reference (released with the last copy), fields read and written by name, and methods and
// constructors called by name, the overload chosen by the types of the arguments. Values cross
// as JavaValue: nothing (null, void), bool, integer, number, string, or another handle. Every
// operation releases the local references it made; a missing class, field or method, and any
// Java exception, is a tilehost::Error with the Java side's own text.
//
//   auto native = JavaClass::Find("com.example.sdk.Native");
//   std::string version = std::get<std::string>(native->CallStatic("getApkVersion", {}));
//   JavaRef list = JavaClass::Find("java.util.ArrayList")->New({});
//   list->Call("add", {std::string("x")});
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class _jobject; // JNI's own object type (jni.h), kept out of this header

namespace tilehost::engine {

class JavaObject;
using JavaRef = std::shared_ptr<JavaObject>;
using JavaValue = std::variant<std::monostate, bool, std::int64_t, double, std::string, JavaRef>;
using JavaArgs = std::vector<JavaValue>;

class JavaObject {
  public:
    virtual ~JavaObject();
    JavaObject(const JavaObject&) = delete;
    JavaObject& operator=(const JavaObject&) = delete;

    // The binary name of the object's class ("java.util.ArrayList").
    std::string ClassName() const;
    // Public instance fields and methods (inherited ones too).
    JavaValue Get(const std::string& field) const;
    void Set(const std::string& field, const JavaValue& value);
    JavaValue Call(const std::string& method, const JavaArgs& args);
    // Java's toString().
    std::string ToString() const;

    // A handle of a local reference (which stays the caller's); null gives null.
    static JavaRef Adopt(_jobject* local);
    _jobject* Ref() const { return m_ref; }

  protected:
    explicit JavaObject(_jobject* global) : m_ref(global) {}

  private:
    _jobject* m_ref; // a global reference
};

class JavaClass : public JavaObject {
  public:
    // "com.example.Native" or "com/example/Native"; tilehost::Error when there is no such class.
    static std::shared_ptr<JavaClass> Find(const std::string& name);

    const std::string& Name() const { return m_name; } // with dots
    // Public static fields and methods.
    JavaValue GetStatic(const std::string& field) const;
    void SetStatic(const std::string& field, const JavaValue& value);
    JavaValue CallStatic(const std::string& method, const JavaArgs& args);
    // A new instance through the public constructor that fits the arguments.
    JavaRef New(const JavaArgs& args);

  private:
    JavaClass(_jobject* global, std::string name) : JavaObject(global), m_name(std::move(name)) {}
    std::string m_name;
};

} // namespace tilehost::engine
