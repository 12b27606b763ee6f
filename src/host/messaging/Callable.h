#pragma once
// One listener callable: a function bound to an optional target object, with the identity that
// makes two callables equal when they call the same function on the same target. Host code makes
// them from member functions, free functions or lambdas; a function object that carries an
// identity of its own (the binding layer's script callbacks) keeps it, with its liveness (false
// once the script environment is gone, so that callers skip the callable instead of calling into
// freed state).
#include "host/messaging/TypeNames.h"

#include <atomic>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace tilehost::host {

// What a callable calls and on which object.
struct CallableId {
    const void* kind = nullptr;          // family of functions: free, member of a class, script, ...
    std::uintptr_t function[2] = {0, 0}; // the function within its family
    const void* target = nullptr;        // the bound object, by identity; none for free functions

    friend bool operator==(const CallableId&, const CallableId&) = default;
};

// A function object with an identity of its own: Key() names what it calls (env, function,
// target), IsAlive() says whether it still can; Name() and TargetName() are for listings.
template <class F>
concept IdentifiedFunction = requires(const F& f)
{
    f.Key().env;
    f.Key().function;
    f.Key().target;
    {
        f.IsAlive()
        } -> std::convertible_to<bool>;
    f.Name();
    f.TargetName();
};

namespace detail {
// The family of every identified function, whatever its signature: equal keys, equal callables.
inline constexpr char kIdentifiedKind = 0;
} // namespace detail

template <class... Args> class Callable {
  public:
    using Signature = void(Args...);
    using Function = std::function<void(const Args&...)>;
    using AliveProbe = std::function<bool()>;

    Callable() = default; // empty: "no callable"

    // The general form, for callables with an identity of their own (script functions).
    Callable(Function function, CallableId id, std::string name, std::string targetText = {},
             AliveProbe alive = {})
        : m_function(std::move(function)), m_id(id), m_alive(std::move(alive)), m_name(std::move(name)),
          m_targetText(std::move(targetText))
    {
    }

    // An identified function (a script callback); none stays an empty callable.
    template <IdentifiedFunction F>
    requires std::is_invocable_v<const F&, const Args&...>
    explicit Callable(F function)
    {
        if (!function) return;
        const auto& key = function.Key();
        m_id.kind = &detail::kIdentifiedKind;
        m_id.function[0] = reinterpret_cast<std::uintptr_t>(key.function);
        m_id.function[1] = reinterpret_cast<std::uintptr_t>(key.env);
        m_id.target = key.target;
        m_name = function.Name();
        m_targetText = function.TargetName();
        m_alive = [function] { return function.IsAlive(); };
        m_function = std::move(function);
    }

    // `method` of `target`; equal to every other callable of the same method on the same object.
    template <class T, class Method>
    requires std::is_member_function_pointer_v<Method>
    static Callable Bind(T* target, Method method, std::string name = {})
    {
        static_assert(sizeof(Method) <= sizeof(CallableId::function), "member pointer too large");
        CallableId id;
        id.kind = &s_kindTag<T, Method>;
        std::memcpy(id.function, &method, sizeof(Method));
        id.target = target;
        return Callable([target, method](const Args&... args) { (target->*method)(args...); }, id,
                        name.empty() ? "method" : std::move(name), TypeNameOf<T>());
    }

    // A free function; equal to every other callable of the same function.
    template <class R, class... P> static Callable Free(R (*function)(P...), std::string name = {})
    {
        CallableId id;
        id.kind = &s_kindTag<void, R (*)(P...)>;
        id.function[0] = reinterpret_cast<std::uintptr_t>(function);
        return Callable([function](const Args&... args) { function(args...); }, id,
                        name.empty() ? "function" : std::move(name));
    }

    // Any function object; equal only to its own copies.
    template <class F> static Callable Make(F&& function, std::string name = "lambda")
    {
        static std::atomic<std::uintptr_t> s_serial{0};
        CallableId id;
        id.kind = &s_kindTag<void, void>;
        id.function[0] = ++s_serial;
        return Callable(Function(std::forward<F>(function)), id, std::move(name));
    }

    bool IsEmpty() const { return !m_function; }
    explicit operator bool() const { return !IsEmpty(); }
    // False once what the callable calls into is gone.
    bool IsAlive() const { return !m_alive || m_alive(); }

    void operator()(const Args&... args) const { m_function(args...); }

    const CallableId& Id() const { return m_id; }
    const void* Target() const { return m_id.target; }
    const std::string& Name() const { return m_name; }
    // Text of the target object, for listings; empty for free functions.
    const std::string& TargetText() const { return m_targetText; }

    // Same function on the same target. Empty callables equal nothing, not even each other.
    friend bool operator==(const Callable& a, const Callable& b)
    {
        return !a.IsEmpty() && !b.IsEmpty() && a.m_id == b.m_id;
    }

  private:
    template <class T, class F> inline static const char s_kindTag = 0;

    Function m_function;
    CallableId m_id;
    AliveProbe m_alive;
    std::string m_name;
    std::string m_targetText;
};

} // namespace tilehost::host
