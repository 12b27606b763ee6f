/*
 * Finds Java fields, methods and constructors by name through reflection and accesses them through
 * the typed JNI functions. FindField and FindMethod give an ID together with its types, which
 * ReadField, WriteField and Invoke use to pick the JNI function by type name. Fit is the shared
 * rule for arguments: FindMethod adds up its scores to choose an overload, and ToJava uses it
 * again to refuse a value before converting. The types hold local references, so a lookup result
 * must be used in the thread and local frame that made it. Java exceptions raised by the final
 * access become errors through ThrowIfException.
 */
#if TILEHOST_HAVE_JNI
#include "engine/platform/JavaMembers.h"

#include "engine/core/Error.h"

#include <limits>

namespace tilehost::engine::jni {

namespace {

constexpr jint kStaticModifier = 0x8; // java.lang.reflect.Modifier.STATIC

// Works for fields and methods alike, since the getter is looked up on the object's own class. The
// number means nothing if the call threw, so it is returned only after the exception check.
jint Modifiers(JNIEnv& env, jobject member)
{
    jclass cls = env.GetObjectClass(member);
    jmethodID get = env.GetMethodID(cls, "getModifiers", "()I");
    env.DeleteLocalRef(cls);
    const jint modifiers = env.CallIntMethod(member, get);
    ThrowIfException(env, "Java reflection");
    return modifiers;
}

// Stores the reference it is given without making a new one, so the type is valid as long as that
// local reference.
JavaType TypeOf(JNIEnv& env, jclass cls)
{
    return {ClassName(env, cls), cls};
}

// Tests the range before a narrowing cast: 200 does not fit jbyte, whose largest value is 127.
template <class T> bool Fits(std::int64_t v)
{
    return v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max();
}

// How well a value fits a parameter type: 0 not at all, 3 exactly.
int Fit(JNIEnv& env, const JavaValue& value, const JavaType& type)
{
    const std::string& t = type.name;
    return std::visit(
        [&](const auto& v) -> int {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                // Nil becomes null, which a primitive cannot hold. The low score lets better
                // matches on the other arguments decide.
                return type.IsPrimitive() ? 0 : 1;
            } else if constexpr (std::is_same_v<V, bool>) {
                return t == "boolean" ? 3 : 0;
            } else if constexpr (std::is_same_v<V, std::int64_t>) {
                // For 5 an int parameter (3) beats a long one (2); 5000000000 is out of range for
                // int, so only long, double or float remain. A char parameter takes no integer.
                if (t == "int") return Fits<jint>(v) ? 3 : 0;
                if (t == "long") return 2;
                if (t == "short") return Fits<jshort>(v) ? 1 : 0;
                if (t == "byte") return Fits<jbyte>(v) ? 1 : 0;
                return t == "double" || t == "float" ? 1 : 0;
            } else if constexpr (std::is_same_v<V, double>) {
                // A fractional type never goes into an integer parameter, so nothing is cut off
                // silently.
                return t == "double" ? 3 : t == "float" ? 2 : 0;
            } else if constexpr (std::is_same_v<V, std::string>) {
                if (t == "java.lang.String") return 3;
                // A string is also accepted by these two more general types, but String itself
                // wins.
                return t == "java.lang.CharSequence" || t == "java.lang.Object" ? 1 : 0;
            } else {
                // An empty handle scores 0 even for reference types, unlike nil. IsInstanceOf lets
                // subclasses and implementers through.
                if (type.IsPrimitive() || !v || !env.IsInstanceOf(v->Ref(), type.cls)) return 0;
                jclass own = env.GetObjectClass(v->Ref());
                // The exact class beats a superclass or interface, so an overload taking the
                // object's own class is preferred.
                const bool same = env.IsSameObject(own, type.cls);
                env.DeleteLocalRef(own);
                return same ? 3 : 2;
            }
        },
        value);
}

// Gives text such as "(int, java.lang.String)". FindMethod prints it in errors and also compares
// it to recognise equal parameter lists.
std::string Signature(const std::vector<JavaType>& parameters)
{
    std::string text = "(";
    for (std::size_t i = 0; i < parameters.size(); ++i)
        text += (i ? ", " : "") + parameters[i].name;
    return text + ")";
}

std::string DescribeArgs(const JavaArgs& args)
{
    std::string text = "(";
    for (std::size_t i = 0; i < args.size(); ++i)
        text += (i ? ", " : "") + DescribeValue(args[i]);
    return text + ")";
}

std::vector<JavaType> ParameterTypes(JNIEnv& env, jobject member)
{
    auto array =
        static_cast<jobjectArray>(CallObjectMethod(env, member, "getParameterTypes", "()[Ljava/lang/Class;"));
    std::vector<JavaType> types;
    const jsize n = env.GetArrayLength(array);
    // Each class stays as a local reference in the current frame, because the returned types point
    // to it.
    for (jsize i = 0; i < n; ++i)
        types.push_back(TypeOf(env, static_cast<jclass>(env.GetObjectArrayElement(array, i))));
    return types;
}

} // namespace

bool JavaType::IsPrimitive() const
{
    // These are the names Class.getName gives to primitive types; wrappers such as
    // java.lang.Integer count as references.
    return name == "boolean" || name == "byte" || name == "char" || name == "short" || name == "int" ||
           name == "long" || name == "float" || name == "double" || name == "void";
}

std::string DescribeValue(const JavaValue& value)
{
    // The numbers are positions in the JavaValue variant, so reordering its alternatives would
    // change these messages.
    switch (value.index()) {
    case 0:
        return "nil";
    case 1:
        return "boolean";
    case 2:
        return "integer";
    case 3:
        return "number";
    case 4:
        return "string";
    default: {
        const auto& ref = std::get<JavaRef>(value);
        return ref ? ref->ClassName() : "nil";
    }
    }
}

// Asks Class.getField, which also finds inherited public fields. The caller's local frame owns the
// references made here, including the class in the returned type.
FieldInfo FindField(JNIEnv& env, jclass cls, const std::string& className, const std::string& name,
                    bool isStatic)
{
    jstring fieldName = NewString(env, name);
    // The class of a class object is java.lang.Class, where getField is declared.
    jclass classClass = env.GetObjectClass(cls);
    jmethodID getField =
        env.GetMethodID(classClass, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
    jobject field = env.CallObjectMethod(cls, getField, fieldName);
    if (env.ExceptionCheck() || field == nullptr) {
        // The pending Java exception has to be cleared before further JNI calls; the Error takes
        // its place.
        env.ExceptionClear();
        throw Error("no public field '" + name + "' in Java class " + className);
    }
    // Both sides are booleans: modifiers 0x9 (public static) masked with 0x8 give true, which is
    // refused when an instance field was asked for.
    if (((Modifiers(env, field) & kStaticModifier) != 0) != isStatic)
        throw Error("field '" + name + "' of Java class " + className +
                    (isStatic ? " is not static" : " is static"));
    FieldInfo info;
    info.id = env.FromReflectedField(field);
    info.type =
        TypeOf(env, static_cast<jclass>(CallObjectMethod(env, field, "getType", "()Ljava/lang/Class;")));
    return info;
}

// Scores each overload as 1 plus the fit of every argument and keeps the highest. For (5, "a"),
// f(int, String) gets 1+3+3 = 7 and f(long, Object) gets 1+2+1 = 4, so the first is chosen.
MethodInfo FindMethod(JNIEnv& env, jclass cls, const std::string& className, const std::string& name,
                      MemberKind kind, const JavaArgs& args)
{
    const bool constructor = kind == MemberKind::Constructor;
    auto members = static_cast<jobjectArray>(
        constructor ? CallObjectMethod(env, cls, "getConstructors", "()[Ljava/lang/reflect/Constructor;")
                    : CallObjectMethod(env, cls, "getMethods", "()[Ljava/lang/reflect/Method;"));
    const std::string what = (constructor ? "constructor of Java class " + className
                                          : std::string(kind == MemberKind::Static ? "static " : "") +
                                                "method '" + name + "' of Java class " + className);
    // 0 stands for no match. A match without arguments still scores 1, so it counts.
    int bestScore = 0;
    jsize bestIndex = -1;
    std::string bestSignature;
    bool ambiguous = false;
    std::string candidates;
    const jsize n = env.GetArrayLength(members);
    for (jsize i = 0; i < n; ++i) {
        // Frees this round's references on each way out, including continue. A class with many
        // methods would otherwise pile them up.
        LocalFrame frame(env);
        jobject member = env.GetObjectArrayElement(members, i);
        // Constructors are not compared by name, as getConstructors returns nothing else.
        if (!constructor) {
            auto memberName =
                static_cast<jstring>(CallObjectMethod(env, member, "getName", "()Ljava/lang/String;"));
            if (ToUtf8(env, memberName) != name) continue;
            if (((Modifiers(env, member) & kStaticModifier) != 0) != (kind == MemberKind::Static)) continue;
        }
        const std::vector<JavaType> parameters = ParameterTypes(env, member);
        const std::string signature = Signature(parameters);
        // Added before the argument count is checked, so an error also lists overloads of another
        // length.
        candidates += (candidates.empty() ? "" : ", ") + signature;
        if (parameters.size() != args.size()) continue;
        int score = 1;
        for (std::size_t k = 0; k < args.size() && score > 0; ++k) {
            const int fit = Fit(env, args[k], parameters[k]);
            // One argument that does not fit rules out the whole overload, however well the others
            // do.
            score = fit == 0 ? 0 : score + fit;
        }
        if (score == 0 || score < bestScore) continue;
        if (score == bestScore) {
            // The same parameter list twice (an override's bridge) is still one candidate.
            if (signature != bestSignature) ambiguous = true;
            continue;
        }
        bestScore = score;
        bestIndex = i;
        bestSignature = signature;
        // A tie among weaker overloads no longer matters once a better one is found.
        ambiguous = false;
    }
    // Past this check bestIndex is a valid position.
    if (bestScore == 0)
        throw Error("no public " + what + " takes " + DescribeArgs(args) +
                    (candidates.empty() ? "" : "; there are " + candidates));
    if (ambiguous) throw Error("the " + what + " is ambiguous for " + DescribeArgs(args) + ": " + candidates);
    // The chosen one again, in the caller's frame, so that its types' classes outlive this call.
    jobject member = env.GetObjectArrayElement(members, bestIndex);
    MethodInfo best;
    best.id = env.FromReflectedMethod(member);
    best.parameters = ParameterTypes(env, member);
    best.result = constructor ? JavaType{"void", nullptr}
                              : TypeOf(env, static_cast<jclass>(CallObjectMethod(env, member, "getReturnType",
                                                                                 "()Ljava/lang/Class;")));
    return best;
}

// Fills the union member that belongs to the parameter type; JNI reads that same member, so value
// and type must agree. The prefix `what` names the field or method in errors.
jvalue ToJava(JNIEnv& env, const JavaValue& value, const JavaType& type, const std::string& what)
{
    if (Fit(env, value, type) == 0)
        throw Error(what + ": " + type.name + " cannot take " + DescribeValue(value));
    // Nil matches no branch below and leaves the union zeroed, which is a null reference.
    jvalue out{};
    const std::string& t = type.name;
    if (const auto* b = std::get_if<bool>(&value)) {
        out.z = *b ? JNI_TRUE : JNI_FALSE;
    } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
        // The casts to smaller integers lose nothing, because Fit has checked the range. The last
        // branch is double, the one remaining type that Fit accepts for an integer.
        if (t == "int")
            out.i = static_cast<jint>(*i);
        else if (t == "long")
            out.j = static_cast<jlong>(*i);
        else if (t == "short")
            out.s = static_cast<jshort>(*i);
        else if (t == "byte")
            out.b = static_cast<jbyte>(*i);
        else if (t == "float")
            out.f = static_cast<jfloat>(*i);
        else
            out.d = static_cast<jdouble>(*i);
    } else if (const auto* d = std::get_if<double>(&value)) {
        if (t == "float")
            out.f = static_cast<jfloat>(*d);
        else
            out.d = *d;
    } else if (const auto* s = std::get_if<std::string>(&value)) {
        // A new local reference, alive until the caller's frame ends, so the call must happen
        // before that.
        out.l = NewString(env, *s);
    } else if (const auto* r = std::get_if<JavaRef>(&value)) {
        // Borrowed from the handle, which must stay alive during the call.
        out.l = *r ? (*r)->Ref() : nullptr;
    }
    return out;
}

JavaValue FromJavaObject(JNIEnv& env, jobject object)
{
    // A constructor that threw also arrives here as null; Invoke then reports the pending
    // exception.
    if (object == nullptr) return std::monostate{};
    jclass string = env.FindClass("java/lang/String");
    const bool isString = env.IsInstanceOf(object, string);
    env.DeleteLocalRef(string);
    if (isString) return ToUtf8(env, static_cast<jstring>(object));
    // Adopt makes a global reference, so the value outlives the local frame.
    return JavaObject::Adopt(object);
}

// Pastes a JNI function name together: CallStatic, Int and MethodA give CallStaticIntMethodA. It
// expects `env` and the type name `t` in scope, and it returns on each path. Integer types and
// char widen to a 64-bit integer, float to double, and the rest goes through FromJavaObject.
#define TILEHOST_JAVA_BY_TYPE(CALL, ...)                                                                     \
    if (t == "boolean") return static_cast<bool>(env.CALL##Boolean##__VA_ARGS__);                            \
    if (t == "byte") return static_cast<std::int64_t>(env.CALL##Byte##__VA_ARGS__);                          \
    if (t == "char") return static_cast<std::int64_t>(env.CALL##Char##__VA_ARGS__);                          \
    if (t == "short") return static_cast<std::int64_t>(env.CALL##Short##__VA_ARGS__);                        \
    if (t == "int") return static_cast<std::int64_t>(env.CALL##Int##__VA_ARGS__);                            \
    if (t == "long") return static_cast<std::int64_t>(env.CALL##Long##__VA_ARGS__);                          \
    if (t == "float") return static_cast<double>(env.CALL##Float##__VA_ARGS__);                              \
    if (t == "double") return static_cast<double>(env.CALL##Double##__VA_ARGS__);                            \
    return FromJavaObject(env, env.CALL##Object##__VA_ARGS__)

namespace {

JavaValue ReadRaw(JNIEnv& env, jobject target, const FieldInfo& field, bool isStatic)
{
    const std::string& t = field.type.name;
    // Meaningful only for static fields, where the target is the class itself.
    auto cls = static_cast<jclass>(target);
    if (isStatic) {
        TILEHOST_JAVA_BY_TYPE(GetStatic, Field(cls, field.id));
    }
    TILEHOST_JAVA_BY_TYPE(Get, Field(target, field.id));
}

JavaValue CallRaw(JNIEnv& env, jobject target, const MethodInfo& method, MemberKind kind, const jvalue* args)
{
    const std::string& t = method.result.name;
    auto cls = static_cast<jclass>(target);
    if (kind == MemberKind::Constructor) return FromJavaObject(env, env.NewObjectA(cls, method.id, args));
    if (kind == MemberKind::Static) {
        // The comma runs the call first and then returns an empty value, which scripts see as nil.
        if (t == "void") return env.CallStaticVoidMethodA(cls, method.id, args), JavaValue{};
        TILEHOST_JAVA_BY_TYPE(CallStatic, MethodA(cls, method.id, args));
    }
    if (t == "void") return env.CallVoidMethodA(target, method.id, args), JavaValue{};
    TILEHOST_JAVA_BY_TYPE(Call, MethodA(target, method.id, args));
}

} // namespace

#undef TILEHOST_JAVA_BY_TYPE

JavaValue ReadField(JNIEnv& env, jobject target, const FieldInfo& field, bool isStatic)
{
    JavaValue value = ReadRaw(env, target, field, isStatic);
    // Checked before the value is handed out, since a failed read leaves it meaningless.
    ThrowIfException(env, "Java field");
    return value;
}

void WriteField(JNIEnv& env, jobject target, const FieldInfo& field, bool isStatic, const JavaValue& value,
                const std::string& what)
{
    // Conversion comes first, so a value that does not fit throws before the field is touched.
    const jvalue v = ToJava(env, value, field.type, what);
    const std::string& t = field.type.name;
    auto cls = static_cast<jclass>(target);
// MEMBER has to be the union member that ToJava filled for the same type.
#define TILEHOST_SET(NAME, MEMBER)                                                                           \
    (isStatic ? env.SetStatic##NAME##Field(cls, field.id, v.MEMBER)                                          \
              : env.Set##NAME##Field(target, field.id, v.MEMBER))
    if (t == "boolean")
        TILEHOST_SET(Boolean, z);
    else if (t == "byte")
        TILEHOST_SET(Byte, b);
    else if (t == "short")
        TILEHOST_SET(Short, s);
    else if (t == "int")
        TILEHOST_SET(Int, i);
    else if (t == "long")
        TILEHOST_SET(Long, j);
    else if (t == "float")
        TILEHOST_SET(Float, f);
    else if (t == "double")
        TILEHOST_SET(Double, d);
    else if (t == "char")
        throw Error(what + ": char fields cannot be written");
    else
        TILEHOST_SET(Object, l);
#undef TILEHOST_SET
    ThrowIfException(env, what);
}

// Expects a method found with the same arguments, as parameters[i] is read for each args[i]
// without comparing the lengths.
JavaValue Invoke(JNIEnv& env, jobject target, const MethodInfo& method, MemberKind kind, const JavaArgs& args,
                 const std::string& what)
{
    std::vector<jvalue> values;
    for (std::size_t i = 0; i < args.size(); ++i)
        values.push_back(ToJava(env, args[i], method.parameters[i], what));
    JavaValue result = CallRaw(env, target, method, kind, values.data());
    // An exception thrown by the Java code surfaces here as an Error, and the result is dropped.
    ThrowIfException(env, what);
    return result;
}

} // namespace tilehost::engine::jni
#endif
