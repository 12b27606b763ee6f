#pragma once
// Typed callables: a Lua function turned into a host callable of a declared signature, for
// listeners, hooks and callbacks. Two callables made from the same Lua function (and the same
// target table, where one is given) compare equal, so subscriber lists can find and remove them.
// After the environment is disposed a callable is inert: calling it throws StaleError.
//
//   lua::Callable<double(double, double)> f = ...;      // from a Lua argument or a table field
//   double r = f(1, 2);                                  // a Lua error throws ScriptError
//   auto update = lua::Callable<void()>::Method(table, "Update"); // calls table:Update()
// Host callbacks (a Lua function kept by host code and called when something happens) are
// HostCallback's (HostCallback.h), built on this.
#include "lua/CallableName.h"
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
    CallableBase(ScriptFunction function, ScriptTable target, std::string_view name);
    CallableBase(ScriptFunction function, ScriptTable target, CallableName name);
    CallableBase(const CallableBase&) = default;
    CallableBase& operator=(const CallableBase&) = default;
    // A moved-from callable is empty.
    CallableBase(CallableBase&& other) noexcept;
    CallableBase& operator=(CallableBase&& other) noexcept;

    bool IsValid() const { return m_core != nullptr && m_core->Alive(); }
    explicit operator bool() const { return IsValid(); }
    void Release();

    CallableKey Key() const;
    // The function's name for display ("Update", or "main.lua:12" for an anonymous function).
    std::string FunctionName() const { return m_name.Str(); }
    // The target for display ("table: 0x..."); empty when there is none.
    std::string TargetName() const;
    const ScriptFunction& Function() const { return m_function; }
    const ScriptTable& Target() const { return m_target; }

    friend bool operator==(const CallableBase& a, const CallableBase& b) { return a.Key() == b.Key(); }

  protected:
    // Where a call runs and which message handler it uses.
    struct Frame {
        lua_State* L;
        int handler;        // stack index of the message handler
        bool pushedHandler; // pushed below the function, to be popped after the call
    };

    // Checks that the call may run here and now, then pushes the function and the target (if
    // any). At the main state's base the environment's kept handler serves; anywhere else (inside
    // a script→host call, on a coroutine) a handler is pushed first.
    Frame Begin(int nargs) const
    {
        EnvCore* core = m_core;
        // Lua is single-threaded: a call from another thread would corrupt the state.
        if (core == nullptr || !core->OnOwnThread() || !core->Alive()) [[unlikely]]
            ThrowUnusable();
        Frame f{core->CallState(), kKeptHandler, false};
        if (!lua_checkstack(f.L, nargs + 4)) [[unlikely]]
            ThrowStackExhausted();
        if (!core->AtBase()) {
            PushTraceback(f.L);
            f.handler = lua_gettop(f.L);
            f.pushedHandler = true;
        }
#ifdef TILEHOST_LUA_CHECKS
        CheckKeptHandler(f);
#endif
        // Both references belong to this live environment (checked above and at construction).
        lua_rawgeti(f.L, LUA_REGISTRYINDEX, m_functionRef);
        if (m_targetRef != LUA_NOREF) lua_rawgeti(f.L, LUA_REGISTRYINDEX, m_targetRef);
        return f;
    }
    // Arguments the call passes before the declared ones (the target).
    int Leading() const
    {
        return m_targetRef != LUA_NOREF ? 1 : 0;
    }
    [[noreturn]] void ThrowResult(const std::exception& e) const;

  private:
    [[noreturn]] void ThrowUnusable() const;
    [[noreturn]] void ThrowStackExhausted() const;
    // Throws unless the kept handler is where AtBase says it is (checking builds).
    static void CheckKeptHandler(const Frame& f);
    // Copies what a call reads from the handles.
    void CacheCallData();
    void ClearCallData();

    // What a call reads, copied from the handles below (which keep it valid), so that a call
    // touches only this object and the environment. m_core is null when there is no function.
    EnvCore* m_core = nullptr;
    int m_functionRef = LUA_NOREF;
    int m_targetRef = LUA_NOREF; // LUA_NOREF: no target
    ScriptFunction m_function;
    ScriptTable m_target;
    CallableName m_name;
};

template <class Sig> class Callable;

template <class R, class... A> class Callable<R(A...)> : public CallableBase {
  public:
    using CallableBase::CallableBase;

    // target[name] called with target first (a component's callback).
    static Callable Method(const ScriptTable& target, std::string_view name)
    {
        return Callable(target.Get<ScriptFunction>(name), target, name);
    }

    R operator()(const A&... args) const
    {
        constexpr int nargs = static_cast<int>(sizeof...(A));
        const Frame f = Begin(nargs);
        lua_State* L = f.L;
        if constexpr (nargs > 0) {
            const int pushed = lua_gettop(L); // the function and the target
            try {
                (Convert<std::decay_t<A>>::Push(L, args), ...);
            } catch (...) {
                lua_settop(L, pushed - 1 - Leading() - (f.pushedHandler ? 1 : 0));
                throw;
            }
        }
        ProtectedCallAt(L, f.handler, f.pushedHandler, Leading() + nargs, std::is_void_v<R> ? 0 : 1);
        if constexpr (std::is_void_v<R>) {
            if (f.pushedHandler) lua_pop(L, 1);
        } else {
            StackRestore restore(L, f.pushedHandler ? -3 : -2); // pops the result (and the handler)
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

} // namespace tilehost::lua
