#pragma once
// Turns C++ callables into overloads that Lua can call: argument conversion with errors that
// name the member and the argument, the call, and the result.
#include "lua/Objects.h"

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace tilehost::lua {

// A type's script name, computed when asked (classes may be registered later).
using TypeNameFn = std::string (*)();

// One way to call a member; an overload set holds one or more.
class Overload {
  public:
    virtual ~Overload() = default;
    // Arguments are at 1..top (self first for instance members). Returns the number of results.
    virtual int Call(lua_State* L) = 0;
    // Whether the arguments at 1..top fit this overload's count and types.
    virtual bool Matches(lua_State* L) const = 0;

    std::vector<TypeNameFn> params; // script-visible parameters (without self)
    TypeNameFn result = nullptr;    // null for none
    // For `tilehost api` and editors (Registry's Doc): the parameters' names, what it does.
    std::vector<std::string> paramNames;
    std::vector<std::vector<std::string>> callbackArgNames; // per parameter; empty when not named
    std::string summary;
};

// Every overload registered under one name; what a bound Lua closure dispatches to.
struct OverloadSet {
    std::string displayName; // "ZipUtility.ZipFile", "GameObject:SetActive"
    bool method = false;     // first argument is self
    std::vector<std::unique_ptr<Overload>> overloads;

    int Call(lua_State* L);
};

// The lua_CFunction of every bound member; upvalue 1 is its OverloadSet.
int DispatchOverloads(lua_State* L);

namespace detail {

template <class T> struct Signature;
template <class R, class... A> struct Signature<R(A...)> {
    using Result = R;
    using Args = std::tuple<A...>;
};
template <class F> struct CallableSignature : CallableSignature<decltype(&F::operator())> {
};
template <class R, class... A> struct CallableSignature<R (*)(A...)> : Signature<R(A...)> {
};
template <class R, class... A> struct CallableSignature<R (*)(A...) noexcept> : Signature<R(A...)> {
};
template <class C, class R, class... A> struct CallableSignature<R (C::*)(A...) const> : Signature<R(A...)> {
};
template <class C, class R, class... A>
struct CallableSignature<R (C::*)(A...) const noexcept> : Signature<R(A...)> {
};
template <class C, class R, class... A> struct CallableSignature<R (C::*)(A...)> : Signature<R(A...)> {
};
template <class C, class R, class... A>
struct CallableSignature<R (C::*)(A...) noexcept> : Signature<R(A...)> {
};

// How a parameter of type P is read: class references through pointers, the rest by value.
template <class P> struct Param {
    using Base = std::remove_cvref_t<P>;
    static constexpr bool byRef = std::is_lvalue_reference_v<P> && IsHostObject<Base>;
    using Conv = std::conditional_t<byRef, Convert<std::remove_reference_t<P>*>, Convert<Base>>;
    using Stored = std::conditional_t<byRef, std::remove_reference_t<P>*, Base>;

    static Stored Get(lua_State* L, int i)
    {
        if constexpr (byRef) {
            auto* p = Conv::Get(L, i);
            if (p == nullptr) ThrowExpected(L, i, Conv::Name());
            return p;
        } else {
            return Conv::Get(L, i);
        }
    }
    static decltype(auto) Use(Stored& s)
    {
        if constexpr (byRef)
            return static_cast<P>(*s);
        else if constexpr (std::is_rvalue_reference_v<P> || !std::is_reference_v<P>)
            return std::move(s);
        else
            return static_cast<P>(s);
    }
    static std::string Name() { return Conv::Name(); }
};

[[noreturn]] void ThrowArgument(const OverloadSet& set, int arg, const std::exception& e);

// Whether the last parameter takes every remaining argument (lua::VarArgs).
template <class... P> constexpr bool EndsWithRest()
{
    if constexpr (sizeof...(P) == 0) {
        return false;
    } else {
        using Last = std::remove_cvref_t<std::tuple_element_t<sizeof...(P) - 1, std::tuple<P...>>>;
        return requires
        {
            Convert<Last>::kRest;
        };
    }
}

template <class R> std::string ResultName()
{
    return Convert<std::remove_cvref_t<R>>::Name();
}

// An overload over a callable F whose parameters are all read from Lua; for instance members
// the first of them is self.
template <class F, class R, class... P> class FunctionOverload final : public Overload {
  public:
    FunctionOverload(const OverloadSet& set, F fn) : m_set(set), m_fn(std::move(fn))
    {
        params = {&Param<P>::Name...};
        if (set.method && !params.empty()) params.erase(params.begin());
        if constexpr (!std::is_void_v<R>) result = &ResultName<R>;
    }

    int Call(lua_State* L) override { return CallWith(L, std::index_sequence_for<P...>{}); }

    bool Matches(lua_State* L) const override
    {
        constexpr int n = static_cast<int>(sizeof...(P));
        const int top = lua_gettop(L);
        return (EndsWithRest<P...>() ? top >= n - 1 : top == n) &&
               MatchAll(L, std::index_sequence_for<P...>{});
    }

  private:
    template <size_t... I> bool MatchAll([[maybe_unused]] lua_State* L, std::index_sequence<I...>) const
    {
        return (Param<P>::Conv::Is(L, static_cast<int>(I) + 1) && ...);
    }

    template <class Q> typename Param<Q>::Stored Arg(lua_State* L, int i)
    {
        try {
            // Callbacks learn the member they were given to, for their messages.
            if constexpr (requires { Param<Q>::Conv::GetFor(L, i, m_set.displayName); })
                return Param<Q>::Conv::GetFor(L, i, m_set.displayName);
            else
                return Param<Q>::Get(L, i);
        } catch (const TypeError& e) {
            ThrowArgument(m_set, i, e);
        }
    }

    template <size_t... I> int CallWith([[maybe_unused]] lua_State* L, std::index_sequence<I...>)
    {
        // Braced initialisation reads the arguments left to right.
        std::tuple<typename Param<P>::Stored...> args{Arg<P>(L, static_cast<int>(I) + 1)...};
        if constexpr (std::is_void_v<R>) {
            std::invoke(m_fn, Param<P>::Use(std::get<I>(args))...);
            return 0;
        } else if constexpr (std::is_lvalue_reference_v<R> && IsHostObject<std::remove_cvref_t<R>>) {
            // A reference to a host object is pushed by identity, not copied.
            auto& r = std::invoke(m_fn, Param<P>::Use(std::get<I>(args))...);
            Convert<std::remove_reference_t<R>*>::Push(L, &r);
            return 1;
        } else {
            Convert<std::remove_cvref_t<R>>::Push(L, std::invoke(m_fn, Param<P>::Use(std::get<I>(args))...));
            return 1;
        }
    }

    const OverloadSet& m_set;
    F m_fn;
};

template <class F, class R, class Tuple> struct OverloadFor;
template <class F, class R, class... P> struct OverloadFor<F, R, std::tuple<P...>> {
    using Type = FunctionOverload<F, R, P...>;
};

template <class C, class R, class... A> auto MemberSignature(R (C::*)(A...)) -> Signature<R(C&, A...)>;
template <class C, class R, class... A>
auto MemberSignature(R (C::*)(A...) noexcept) -> Signature<R(C&, A...)>;
template <class C, class R, class... A>
auto MemberSignature(R (C::*)(A...) const) -> Signature<R(const C&, A...)>;
template <class C, class R, class... A>
auto MemberSignature(R (C::*)(A...) const noexcept) -> Signature<R(const C&, A...)>;

template <class F> auto SignatureOf()
{
    if constexpr (std::is_member_function_pointer_v<F>)
        return decltype(MemberSignature(std::declval<F>())){};
    else
        return CallableSignature<F>{};
}

} // namespace detail

// Builds the overload for callable `fn` (function pointer, member function pointer, lambda).
template <class F> std::unique_ptr<Overload> MakeOverload(const OverloadSet& set, F fn)
{
    using Sig = decltype(detail::SignatureOf<F>());
    using Type = typename detail::OverloadFor<F, typename Sig::Result, typename Sig::Args>::Type;
    return std::make_unique<Type>(set, std::move(fn));
}

} // namespace tilehost::lua
