#pragma once
// Registration of host classes with a script environment. Each subsystem has one plain function
// `void Bind<Subsystem>(lua::Registry&)` in a bind_<subsystem>.cpp beside its classes; an
// environment gets the bindings by calling it (`env.Bind(BindZip)`). Everything lands in the
// global table `Host`, nested by the dotted name ("KSV.Log" is Host.KSV.Log).
//
//   void BindDemo(lua::Registry& r)
//   {
//       r.Enum<Mode>("KSV.Log.Mode", {{"Quiet", Mode::Quiet}, {"Loud", Mode::Loud}});
//       r.Class<Log>("KSV.Log")
//           .Constructor<std::string>()                       // Host.KSV.Log("net")
//           .Method("Write", &Log::Write)                      // log:Write("text")
//           .Method("Write", static_cast<void (Log::*)(int, const std::string&)>(&Log::Write))
//           .Method("Size", [](const Log& l) { return l.Lines().size(); }) // lambdas take self first
//           .Static("Default", &Log::Default)                  // Host.KSV.Log.Default()
//           .Property("name", &Log::GetName, &Log::SetName)     // log.name, log.name = "x"
//           .Property("lines", &Log::LineCount)                 // read-only
//           .Field("m_mode", &Log::m_mode)                      // read and write
//           .StaticField("s_level", &Log::s_level)              // Host.KSV.Log.s_level
//           .Method("OnLine", &Log::SetListener);               // takes std::function<void(std::string)>
//   }
//   r.Class<FileLog>("KSV.FileLog").Base<Log>() ...             // sees every member of Log
//
// Events are callback fields: `.Field("onClick", &Listener::onClick)` with a std::function type;
// scripts assign a function (or nil) and read back the same function.
// Register inside a bind function run by Environment::Bind, which links subclasses to their bases.
// Overloads: registering a name again adds an overload; the call takes the first whose argument
// count and Lua types fit. A single overload converts its arguments directly and a wrong one
// raises "bad argument #1 to 'KSV.Log:Write' (string expected, got number)".
// Callback parameters take Lua functions: std::function<void(A...)>, lua::HostCallback<void(A...)>
// and host callback types that declare their signature (HostCallback.h); lua::Callable<Sig> for
// calls that return a result (Callable.h).
// Untyped parameters (std::any) and variable argument lists (lua::VarArgs<T> as the last
// parameter) are in AnyValue.h; `r.Untyped<T>()` lets values of host type T through untyped slots.
// RawMethod, RawStatic and RawFunction read the stack themselves, for the binding layer's own
// needs (wrap the body in lua::Guard so that C++ exceptions become Lua errors).
// Objects: constructors and shared_ptr results are shared with the Lua collector; T* and T&
// results are borrowed (the object must outlive its Lua value, as singletons do); engine objects
// are held by handle and raise a clear error once destroyed.
// A C++ exception inside a bound call becomes a Lua error with the exception's message.
// Documentation: `.Doc("message, module", "writes message at the info level")` after a member
// (or a Function) names the parameters of the overload just declared and says in one line what
// it does; `.Doc("...")` alone for members without parameters and properties. `tilehost api`
// and the editor annotations show both; a wrong count of names is an error at once. A callback
// parameter names the arguments it is called with, `.Doc("type, listener(eventData)", ...)`, and a
// property holding a callback names them alone, `.Doc("(gameObject, index)", ...)`.
#include "lua/AnyValue.h"
#include "lua/ClassInfo.h"
#include "lua/Docs.h"
#include "lua/HostCallback.h"
#include "lua/Invoke.h"

#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace tilehost::lua {

template <class T> class ClassBuilder;

class Registry {
  public:
    explicit Registry(lua_State* L);
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    ~Registry();

    // Registers (or reopens) class T under `name`.
    template <class T> ClassBuilder<T> Class(std::string_view name);

    // An enumeration: a table of numbers at `name`; E converts as its number.
    template <class E>
    Registry& Enum(std::string_view name, std::initializer_list<std::pair<const char*, E>> values);

    // A free function at a dotted name ("Engine.WaitForSeconds"); again for an overload.
    template <class F> Registry& Function(std::string_view name, F fn);
    // A function that reads its arguments itself.
    Registry& RawFunction(std::string_view name, lua_CFunction fn);
    // Documents the member or function declared last (see the header comment).
    Registry& Doc(std::string_view params, std::string summary);
    Registry& Doc(std::string summary) { return Doc({}, std::move(summary)); }

    // Values of host type T in untyped slots (std::any) reach scripts through T's conversion; a
    // script's userdata that T's conversion accepts comes back as a T (kinds tried in order).
    template <class T> Registry& Untyped();
    const std::vector<UntypedKind>& UntypedKinds() const { return m_untyped; }

    const ClassInfo* Find(const std::type_info& type) const;
    lua_State* State() const { return m_state; }
    const ApiDocs& Docs() const { return m_docs; }

    // Copies base members into subclasses; the environment calls it after each bind function.
    void Finish();

    // --- used by ClassBuilder ---
    struct Entry;
    Entry& EntryOf(std::type_index type, std::string_view name);
    // The overload set of a member, created (with its Lua closure stored) on first use.
    OverloadSet& Member(Entry& entry, MemberDoc::Kind kind, std::string_view name);
    // An overload set for a property accessor (not visible as a member of its own).
    OverloadSet& Accessor(Entry& entry, bool isStatic, std::string_view name);
    void SetBase(Entry& entry, std::type_index base, void* (*toBase)(void*));
    void AddProperty(Entry& entry, bool isStatic, std::string_view name, TypeNameFn type, OverloadSet* get,
                     OverloadSet* set);
    void AddRaw(Entry& entry, bool isStatic, std::string_view name, lua_CFunction fn);
    // What Doc applies to: an overload, or the last member of a class, or the last function.
    void DeclaredLast(Overload* overload, const Entry* entry);

  private:
    OverloadSet& NewSet(std::string displayName, bool method);
    void PushTableAt(std::string_view dotted, bool createLast); // pushes Host.<dotted>
    void NewClassTables(Entry& entry);
    void SetIndex(Entry& entry, bool withProperties);

    lua_State* m_state;
    std::deque<Entry> m_entries;
    std::deque<OverloadSet> m_sets;
    std::unordered_map<std::type_index, Entry*> m_byType;
    mutable std::unordered_map<const std::type_info*, const ClassInfo*> m_byTypeInfo; // Find's answers
    std::unordered_map<std::string, OverloadSet*> m_functions;
    ApiDocs m_docs;
    std::vector<UntypedKind> m_untyped;
    struct Last {
        Overload* overload = nullptr;
        size_t classDoc = static_cast<size_t>(-1); // its last member; -1: the last function
    } m_last;
};

struct Registry::Entry {
    ClassInfo info;
    size_t doc;      // index into Docs().classes
    int methods = 0; // registry references of the member tables
    int getters = 0;
    int setters = 0;
    int staticGetters = 0;
    int staticSetters = 0;
    std::unordered_map<std::string, OverloadSet*> sets; // by kind-prefixed name
};

template <class T> class ClassBuilder {
  public:
    ClassBuilder(Registry& r, Registry::Entry& e) : m_r(r), m_e(e) {}

    // Subclass of the registered class B.
    template <class B> ClassBuilder& Base()
    {
        static_assert(std::is_base_of_v<B, T>);
        m_r.SetBase(m_e, typeid(B), [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); });
        return *this;
    }

    // Host.Name(a...) makes a shared T from the arguments.
    template <class... A> ClassBuilder& Constructor()
    {
        return Factory([](A... a) { return std::make_shared<T>(std::move(a)...); });
    }
    // Host.Name(...) calls fn; for objects made elsewhere (engine objects, pools).
    template <class F> ClassBuilder& Factory(F fn)
    {
        return Add(MemberDoc::Kind::Constructor, "new", std::move(fn));
    }
    // obj:Name(...): a member function pointer, or a callable taking T& (or T*) first.
    template <class F> ClassBuilder& Method(std::string_view name, F fn)
    {
        return Add(MemberDoc::Kind::Method, name, std::move(fn));
    }
    // Host.Class.Name(...).
    template <class F> ClassBuilder& Static(std::string_view name, F fn)
    {
        return Add(MemberDoc::Kind::StaticMethod, name, std::move(fn));
    }
    // obj.name (getter takes T, setter takes T and the value).
    template <class G> ClassBuilder& Property(std::string_view name, G get)
    {
        return AddProperty(false, name, std::move(get), nullptr);
    }
    template <class G, class S> ClassBuilder& Property(std::string_view name, G get, S set)
    {
        return AddProperty(false, name, std::move(get), std::move(set));
    }
    template <class M> ClassBuilder& Field(std::string_view name, M T::*field)
    {
        return Property(
            name, [field](const T& self) -> M { return self.*field; },
            [field](T& self, M value) { self.*field = std::move(value); });
    }
    template <class M> ClassBuilder& ReadOnly(std::string_view name, M T::*field)
    {
        return Property(name, [field](const T& self) -> M { return self.*field; });
    }
    // Host.Class.name.
    template <class G> ClassBuilder& StaticProperty(std::string_view name, G get)
    {
        return AddProperty(true, name, std::move(get), nullptr);
    }
    template <class G, class S> ClassBuilder& StaticProperty(std::string_view name, G get, S set)
    {
        return AddProperty(true, name, std::move(get), std::move(set));
    }
    template <class M> ClassBuilder& StaticField(std::string_view name, M* field)
    {
        return StaticProperty(
            name, [field]() -> M { return *field; }, [field](M value) { *field = std::move(value); });
    }
    // Members that read the Lua stack themselves (self at 1 for instance members).
    ClassBuilder& RawMethod(std::string_view name, lua_CFunction fn)
    {
        m_r.AddRaw(m_e, false, name, fn);
        return *this;
    }
    ClassBuilder& RawStatic(std::string_view name, lua_CFunction fn)
    {
        m_r.AddRaw(m_e, true, name, fn);
        return *this;
    }
    // Documents the member declared last: its parameters' names and what it does, in one line.
    ClassBuilder& Doc(std::string_view params, std::string summary)
    {
        m_r.Doc(params, std::move(summary));
        return *this;
    }
    ClassBuilder& Doc(std::string summary) { return Doc({}, std::move(summary)); }

  private:
    template <class F> ClassBuilder& Add(MemberDoc::Kind kind, std::string_view name, F fn)
    {
        OverloadSet& set = m_r.Member(m_e, kind, name);
        set.overloads.push_back(MakeOverload(set, std::move(fn)));
        m_r.DeclaredLast(set.overloads.back().get(), &m_e);
        return *this;
    }

    template <class G, class S> ClassBuilder& AddProperty(bool isStatic, std::string_view name, G get, S set)
    {
        OverloadSet& g = m_r.Accessor(m_e, isStatic, name);
        g.overloads.push_back(MakeOverload(g, std::move(get)));
        OverloadSet* s = nullptr;
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            s = &m_r.Accessor(m_e, isStatic, name);
            s->overloads.push_back(MakeOverload(*s, std::move(set)));
        }
        m_r.AddProperty(m_e, isStatic, name, g.overloads.back()->result, &g, s);
        m_r.DeclaredLast(nullptr, &m_e);
        return *this;
    }

    Registry& m_r;
    Registry::Entry& m_e;
};

template <class T> ClassBuilder<T> Registry::Class(std::string_view name)
{
    Entry& e = EntryOf(typeid(T), name);
    if constexpr (IsEngineObject<T>)
        e.info.fromEngineObject = [](void* o) -> void* {
            return static_cast<T*>(static_cast<engine::Object*>(o));
        };
    return ClassBuilder<T>(*this, e);
}

template <class E>
Registry& Registry::Enum(std::string_view name, std::initializer_list<std::pair<const char*, E>> values)
{
    static_assert(std::is_enum_v<E>);
    SetTypeName(typeid(E), std::string(name));
    PushTableAt(name, true);
    EnumDoc doc{std::string(name), {}};
    for (const auto& [key, value] : values) {
        lua_pushinteger(m_state, static_cast<lua_Integer>(value));
        lua_setfield(m_state, -2, key);
        doc.values.emplace_back(key, static_cast<long long>(value));
    }
    lua_pop(m_state, 1);
    m_docs.enums.push_back(std::move(doc));
    return *this;
}

template <class T> Registry& Registry::Untyped()
{
    for (const UntypedKind& kind : m_untyped)
        if (*kind.type == typeid(T)) return *this;
    m_untyped.push_back(UntypedKind{
        &typeid(T), [](lua_State* L, const std::any& v) { Convert<T>::Push(L, std::any_cast<const T&>(v)); },
        [](lua_State* L, int i) { return !lua_isnil(L, i) && Convert<T>::Is(L, i); },
        [](lua_State* L, int i) { return std::any(Convert<T>::Get(L, i)); }});
    return *this;
}

template <class F> Registry& Registry::Function(std::string_view name, F fn)
{
    auto it = m_functions.find(std::string(name));
    OverloadSet* set = nullptr;
    if (it != m_functions.end()) {
        set = it->second;
    } else {
        set = &NewSet(std::string(name), false);
        m_functions.emplace(std::string(name), set);
        auto dot = name.rfind('.');
        PushTableAt(dot == std::string_view::npos ? std::string_view() : name.substr(0, dot), true);
        lua_pushlightuserdata(m_state, set);
        lua_pushcclosure(m_state, DispatchOverloads, 1);
        lua_setfield(m_state, -2,
                     std::string(dot == std::string_view::npos ? name : name.substr(dot + 1)).c_str());
        lua_pop(m_state, 1);
        m_docs.functions.push_back({std::string(name), set, {}, {}});
    }
    set->overloads.push_back(MakeOverload(*set, std::move(fn)));
    DeclaredLast(set->overloads.back().get(), nullptr);
    return *this;
}

} // namespace tilehost::lua
