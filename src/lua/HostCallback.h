#pragma once
// The one way a Lua function becomes a host callback: a function that host code keeps and calls
// when something happens (a message arrived, a socket opened, an event was emitted).
//
// A bind file declares the parameter and nothing else; the script passes a function (or nil for
// none). Three parameter forms take one:
//   std::function<void(A...)>        a plain host callback:  .Method("OnOpen", &NetWebSocket::OnOpen)
//   lua::HostCallback<void(A...)>    when host code needs its identity (listener lists)
//   a host callback type T that declares `using Signature = void(A...)` and can be made from a
//   HostCallback<Signature> (the messaging listeners): bound as it stands, `const T&` included.
//
// What every callback made here guarantees:
//   - each argument reaches the script through its Convert, so a payload converts the same way
//     for every callback (a JSON object that is none arrives as an empty table);
//   - identity by function and environment: the same Lua function compares equal whichever member
//     took it, so a listener given to one member is found and removed by another;
//   - once the function's environment is disposed (the scripts were reset) IsAlive() is false and
//     a call is skipped with one warning naming the member that took it, never calls into freed
//     state.
// Functions whose result host code reads are lua::Callable<R(A...)> (Callable.h): a call into a
// disposed environment throws StaleError, as there is no result to give.
#include "lua/Callable.h"
#include "lua/Json.h"

#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace tilehost::lua {

namespace detail {
// The warning of a call skipped because the callback's environment is gone.
void LogSkippedCallback(const std::string& what);
// A member's display name with '.' before the member, as log lines name it.
std::string LogName(std::string member);
} // namespace detail

template <class Sig> class HostCallback;

template <class... A> class HostCallback<void(A...)> {
  public:
    using Script = Callable<void(const std::decay_t<A>&...)>;

    HostCallback() = default; // none
    // `what` names the callback in the warning of a skipped call (empty: the function's name).
    explicit HostCallback(Script function, std::string what = {})
        : m_function(std::move(function)), m_key(m_function.Key()), m_what(std::move(what))
    {
    }

    // Never given a function (nil).
    bool IsEmpty() const { return m_function.Function().Core() == nullptr; }
    explicit operator bool() const { return !IsEmpty(); }
    // False once the function's environment is disposed: the callback will never run again.
    bool IsAlive() const { return m_function.IsValid(); }

    void operator()(const std::decay_t<A>&... args) const
    {
        if (!m_function.IsValid()) [[unlikely]] {
            detail::LogSkippedCallback(m_what.empty() ? Name() : m_what);
            return;
        }
        m_function(args...);
    }

    // The function and environment, as they were when the callback was made.
    const CallableKey& Key() const { return m_key; }
    // The function for display ("main.lua:12").
    std::string Name() const { return m_function.FunctionName(); }
    std::string TargetName() const { return m_function.TargetName(); }
    const Script& Function() const { return m_function; }

    friend bool operator==(const HostCallback& a, const HostCallback& b)
    {
        return !a.IsEmpty() && a.m_key == b.m_key;
    }

  private:
    Script m_function;
    CallableKey m_key;
    std::string m_what;
};

template <class... A> struct Convert<HostCallback<void(A...)>> {
    using H = HostCallback<void(A...)>;
    static void Push(lua_State* L, const H& h) { Convert<typename H::Script>::Push(L, h.Function()); }
    static bool Is(lua_State* L, int i) { return lua_isnil(L, i) || lua_isfunction(L, i); }
    static H Get(lua_State* L, int i) { return GetFor(L, i, {}); }
    // As an argument of `member` ("NetWebSocket:OnOpen"), which the warning of a skipped call
    // names as the log prefixes do ("NetWebSocket.OnOpen").
    static H GetFor(lua_State* L, int i, const std::string& member)
    {
        if (lua_isnoneornil(L, i)) return {};
        if (!lua_isfunction(L, i)) ThrowExpected(L, i, "function");
        return H(typename H::Script(L, i), detail::LogName(member));
    }
    static std::string Name() { return Convert<typename H::Script>::Name(); }
};

// A host type that takes script functions as callbacks of its own (see the header comment).
template <class T>
concept CallbackHolder = requires
{
    typename T::Signature;
}
&&std::is_constructible_v<T, HostCallback<typename T::Signature>>;

template <class T> struct Convert<T, std::enable_if_t<CallbackHolder<T>>> {
    using H = HostCallback<typename T::Signature>;
    static bool Is(lua_State* L, int i) { return Convert<H>::Is(L, i); }
    static T Get(lua_State* L, int i) { return T(Convert<H>::Get(L, i)); }
    static T GetFor(lua_State* L, int i, const std::string& member)
    {
        return T(Convert<H>::GetFor(L, i, member));
    }
    static std::string Name() { return Convert<H>::Name(); }
};

namespace detail {
// Calls a host std::function from Lua.
template <class R, class... A> struct HostFunction {
    static int Call(lua_State* L)
    {
        auto* f = static_cast<std::function<R(A...)>*>(lua_touserdata(L, lua_upvalueindex(1)));
        return Guard(L, [&] { return Invoke(L, *f, std::index_sequence_for<A...>{}); });
    }
    template <size_t... I>
    static int Invoke(lua_State* L, std::function<R(A...)>& f, std::index_sequence<I...>)
    {
        std::tuple<std::decay_t<A>...> args{Convert<std::decay_t<A>>::Get(L, static_cast<int>(I) + 1)...};
        if constexpr (std::is_void_v<R>) {
            std::apply(f, std::move(args));
            return 0;
        } else {
            Convert<std::decay_t<R>>::Push(L, std::apply(f, std::move(args)));
            return 1;
        }
    }
    static int Collect(lua_State* L)
    {
        EnvCore::Running running(L); // the function's captures may call scripts as they go
        static_cast<std::function<R(A...)>*>(lua_touserdata(L, 1))->~function();
        return 0;
    }
};
} // namespace detail

// A std::function made from a Lua function holds its HostCallback (or, with a result, its
// Callable), so the same function goes back to Lua; one holding host code reaches Lua as a
// function that calls it.
template <class R, class... A> struct Convert<std::function<R(A...)>> {
    using C = std::conditional_t<std::is_void_v<R>, HostCallback<void(A...)>, Callable<R(A...)>>;
    static void Push(lua_State* L, const std::function<R(A...)>& f);
    static bool Is(lua_State* L, int i) { return lua_isnil(L, i) || lua_isfunction(L, i); }
    static std::function<R(A...)> Get(lua_State* L, int i) { return Wrap(Convert<C>::Get(L, i)); }
    static std::function<R(A...)> GetFor(lua_State* L, int i, const std::string& member)
    {
        if constexpr (std::is_void_v<R>)
            return Wrap(Convert<C>::GetFor(L, i, member));
        else
            return Wrap(Convert<C>::Get(L, i));
    }
    static std::string Name() { return Convert<C>::Name(); }

  private:
    static std::function<R(A...)> Wrap(C c)
    {
        if (!c) return {};
        return c;
    }
};

template <class R, class... A>
void Convert<std::function<R(A...)>>::Push(lua_State* L, const std::function<R(A...)>& f)
{
    if (!f) {
        lua_pushnil(L);
        return;
    }
    if (const C* c = f.template target<C>()) {
        Convert<C>::Push(L, *c);
        return;
    }
    using H = detail::HostFunction<R, A...>;
    void* mem = lua_newuserdatauv(L, sizeof(std::function<R(A...)>), 0);
    new (mem) std::function<R(A...)>(f);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &H::Collect);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, &H::Call, 1);
}

} // namespace tilehost::lua
