#pragma once
// Typed callables: a Lua function turned into a host callable of a declared signature, for
// listeners, hooks and callbacks. Two callables made from the same Lua function (and the same
// target table, where one is given) compare equal, so subscriber lists can find and remove them.
// After the environment is disposed a callable is inert: calling it throws StaleError.
//
//   lua::Callable<double(double, double)> f = ...;      // from a Lua argument or a table field
//   double r = f(1, 2);                                  // a Lua error throws ScriptError
//   auto update = lua::Callable<void()>::Method(table, "Update"); // calls table:Update()
//   std::function<void(int)> plain = f;                  // still compares through Key()
#include "lua/ScriptValue.h"

#include <cstddef>
#include <functional>
#include <string>
#include <tuple>

namespace tilehost::lua {

// What makes two callables equal: the same function (and target) of the same environment.
struct CallableKey {
    const void* env = nullptr;
    const void* function = nullptr;
    const void* target = nullptr;
    friend bool operator==(const CallableKey&, const CallableKey&) = default;
};

struct CallableKeyHash {
    size_t operator()(const CallableKey& k) const noexcept
    {
        auto h = std::hash<const void*>{};
        return h(k.function) ^ (h(k.target) * 31) ^ (h(k.env) * 131);
    }
};

// The untyped part shared by every Callable<Sig>.
class CallableBase {
  public:
    CallableBase() = default;
    // The function at `index` of L; `name` for display (empty: its source and line).
    CallableBase(lua_State* L, int index, std::string name = {});
    CallableBase(ScriptFunction function, ScriptTable target, std::string name);

    bool IsValid() const { return m_function.IsValid(); }
    explicit operator bool() const { return IsValid(); }
    void Release();

    CallableKey Key() const;
    // The function's name for display ("Update", or "main.lua:12" for an anonymous function).
    const std::string& FunctionName() const { return m_name; }
    // The target for display ("table: 0x..."); empty when there is none.
    std::string TargetName() const;
    const ScriptFunction& Function() const { return m_function; }
    const ScriptTable& Target() const { return m_target; }

    friend bool operator==(const CallableBase& a, const CallableBase& b) { return a.Key() == b.Key(); }

  protected:
    // Pushes the traceback handler, the function and the target (if any); returns the state and
    // the handler's index.
    std::pair<lua_State*, int> Begin(int nargs) const;
    // Arguments the call passes before the declared ones (the target).
    int Leading() const { return m_target.Core() ? 1 : 0; }
    [[noreturn]] void ThrowResult(const std::exception& e) const;

  private:
    ScriptFunction m_function;
    ScriptTable m_target;
    std::string m_name;
};

template <class Sig> class Callable;

template <class R, class... A> class Callable<R(A...)> : public CallableBase {
  public:
    using CallableBase::CallableBase;

    // target[name] called with target first (a component's callback).
    static Callable Method(const ScriptTable& target, std::string_view name)
    {
        return Callable(target.Get<ScriptFunction>(name), target, std::string(name));
    }

    R operator()(A... args) const
    {
        auto [L, handler] = Begin(static_cast<int>(sizeof...(A)));
        StackRestore restore(L, handler - 1);
        (Convert<std::decay_t<A>>::Push(L, args), ...);
        ProtectedCallAt(L, handler, Leading() + static_cast<int>(sizeof...(A)), std::is_void_v<R> ? 0 : 1);
        if constexpr (!std::is_void_v<R>) {
            try {
                return Convert<std::decay_t<R>>::Get(L, -1);
            } catch (const TypeError& e) {
                ThrowResult(e);
            }
        }
    }
};

template <class R, class... A> struct Convert<Callable<R(A...)>> {
    static void Push(lua_State* L, const Callable<R(A...)>& c)
    {
        if (c.IsValid())
            c.Function().PushOnto(L);
        else
            lua_pushnil(L);
    }
    static bool Is(lua_State* L, int i) { return lua_isnil(L, i) || lua_isfunction(L, i); }
    static Callable<R(A...)> Get(lua_State* L, int i)
    {
        if (lua_isnoneornil(L, i)) return {};
        if (!lua_isfunction(L, i)) ThrowExpected(L, i, "function");
        return Callable<R(A...)>(L, i);
    }
    static std::string Name()
    {
        std::string params;
        int n = 0;
        [[maybe_unused]] auto add = [&](const std::string& type) {
            ++n;
            params += (n > 1 ? ", a" : "a") + std::to_string(n) + ": " + type;
        };
        (add(Convert<std::decay_t<A>>::Name()), ...);
        std::string result;
        if constexpr (!std::is_void_v<R>) result = ": " + Convert<std::decay_t<R>>::Name();
        return "fun(" + params + ")" + result;
    }
};

// std::function callbacks carry a Callable, so a function handed back to Lua is the same one and
// host code can recover the key with CallableOf.
template <class R, class... A> struct Convert<std::function<R(A...)>> {
    using C = Callable<R(A...)>;
    static void Push(lua_State* L, const std::function<R(A...)>& f);
    static bool Is(lua_State* L, int i) { return Convert<C>::Is(L, i); }
    static std::function<R(A...)> Get(lua_State* L, int i)
    {
        C c = Convert<C>::Get(L, i);
        if (!c.IsValid()) return {};
        return c;
    }
    static std::string Name() { return Convert<C>::Name(); }
};

// The script callable inside a std::function, or null when it holds host code.
template <class R, class... A> const Callable<R(A...)>* CallableOf(const std::function<R(A...)>& f)
{
    return f.template target<Callable<R(A...)>>();
}

namespace detail {
// Calls a host std::function from Lua.
template <class R, class... A> struct HostFunction {
    static int Call(lua_State* L)
    {
        auto* f = static_cast<std::function<R(A...)>*>(lua_touserdata(L, lua_upvalueindex(1)));
        EnvCore::Running running(L);
        return Guard(L, [&] { return Invoke(L, *f, std::index_sequence_for<A...>{}); });
    }
    template <size_t... I>
    static int Invoke(lua_State* L, std::function<R(A...)>& f, std::index_sequence<I...>)
    {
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
    }
    static int Collect(lua_State* L)
    {
        static_cast<std::function<R(A...)>*>(lua_touserdata(L, 1))->~function();
        return 0;
    }
};
} // namespace detail

template <class R, class... A>
void Convert<std::function<R(A...)>>::Push(lua_State* L, const std::function<R(A...)>& f)
{
    if (!f) {
        lua_pushnil(L);
        return;
    }
    if (const C* c = CallableOf(f); c && c->IsValid()) {
        c->Function().PushOnto(L);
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
