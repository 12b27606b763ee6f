/*
 * Builds the Lua tables, metatables and closures through which scripts reach host classes and
 * functions, and records documentation beside them. A class gets its tables from EntryOf, and
 * Member, AddProperty and AddRaw then fill them. Bound names lead through DispatchOverloads to an
 * OverloadSet, except raw functions, which Lua calls directly. Finish must run after the
 * declarations: it copies inherited instance members down and picks the lookup each class uses.
 * Doc applies to whatever DeclaredLast noted, so it has to follow its declaration directly.
 */
#include "lua/Registry.h"

#include "lua/ClassMetamethods.h"
#include "lua/EnvCore.h"
#include "lua/ParamDocs.h"

namespace tilehost::lua {

void PrepareInstanceMetatable(lua_State* L, int index); // ClassInfo.cpp

namespace {
// The part after the last dot: "KSV.Log" gives "Log", and a name without a dot is returned whole.
std::string Tail(std::string_view dotted)
{
    auto dot = dotted.rfind('.');
    return std::string(dot == std::string_view::npos ? dotted : dotted.substr(dot + 1));
}

// Pops the value on top of the stack and returns its registry reference.
int NewRef(lua_State* L)
{
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// The kind's number in front keeps a method and a static of the same name in separate overload
// sets.
std::string SetKey(MemberDoc::Kind kind, std::string_view name)
{
    return std::to_string(static_cast<int>(kind)) + ":" + std::string(name);
}
} // namespace

// Overloads are tried in registration order and the first match wins, so a broad overload declared
// early hides a narrower one after it. A lone overload skips Matches, which lets its own argument
// conversion report exactly what was wrong.
int OverloadSet::Call(lua_State* L)
{
    if (overloads.size() == 1) return overloads.front()->Call(L);
    for (auto& o : overloads)
        if (o->Matches(L)) return o->Call(L);
    std::string got;
    // Starts at 2 for a method so that self is not listed among the argument types.
    for (int i = method ? 2 : 1; i <= lua_gettop(L); ++i)
        got += (got.empty() ? "" : ", ") + TypeNameAt(L, i);
    throw TypeError("no overload of '" + displayName + "' takes (" + got + ")");
}

// The C function behind the bound closures. Upvalue 1 is a bare pointer to the set, so the
// Registry that owns the set must outlive any call a script can still make.
int DispatchOverloads(lua_State* L)
{
    auto* set = static_cast<OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
    return Guard(L, [&] { return set->Call(L); });
}

namespace detail {
void ThrowArgument(const OverloadSet& set, int arg, const std::exception& e)
{
    if (set.method && arg == 1) throw TypeError("bad self to '" + set.displayName + "' (" + e.what() + ")");
    // Self takes stack position 1 in a method, so position 2 is shown as argument #1, as the
    // script wrote it.
    int shown = set.method ? arg - 1 : arg;
    throw TypeError("bad argument #" + std::to_string(shown) + " to '" + set.displayName + "' (" + e.what() +
                    ")");
}
} // namespace detail

Registry::Registry(lua_State* L) : m_state(L)
{
    lua_newtable(L);
    lua_setglobal(L, "Host");
}

Registry::~Registry() = default;

// Answers from the address cache if it can, otherwise looks the type up by type_index and
// remembers the result. Unregistered types are remembered too, as null, which is why EntryOf
// empties the cache when it adds a class.
const ClassInfo* Registry::Find(const std::type_info& type) const
{
    // By address first: hashing and comparing a type_index reads the type's mangled name.
    if (auto known = m_byTypeInfo.find(&type); known != m_byTypeInfo.end()) return known->second;
    auto it = m_byType.find(type);
    const ClassInfo* cls = it == m_byType.end() ? nullptr : &it->second->info;
    m_byTypeInfo.emplace(&type, cls);
    return cls;
}

const ClassInfo* FindClass(lua_State* L, const std::type_info& type)
{
    Registry* r = CoreOf(L).registry;
    return r ? r->Find(type) : nullptr;
}

// Walks down from Host and leaves exactly one table on the stack, which the caller must pop. With
// createLast false it stops at the parent: "KSV.Log" leaves Host.KSV, and "Log" or an empty name
// leaves Host itself. A step that is missing or not a table is replaced by a new table.
void Registry::PushTableAt(std::string_view dotted, bool createLast)
{
    lua_State* L = m_state;
    lua_getglobal(L, "Host");
    while (!dotted.empty()) {
        auto dot = dotted.find('.');
        std::string part(dotted.substr(0, dot));
        dotted = dot == std::string_view::npos ? std::string_view() : dotted.substr(dot + 1);
        if (dotted.empty() && !createLast) break;
        lua_pushstring(L, part.c_str());
        if (lua_rawget(L, -2) != LUA_TTABLE) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushstring(L, part.c_str());
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        }
        // Drops the parent, so the stack holds a single table however deep the name goes.
        lua_remove(L, -2);
    }
}

OverloadSet& Registry::NewSet(std::string displayName, bool method)
{
    // A deque keeps its elements in place as it grows at the end, which the closures and maps
    // holding pointers to sets depend on.
    OverloadSet& set = m_sets.emplace_back();
    set.displayName = std::move(displayName);
    set.method = method;
    return set;
}

// Reopening a class under the same name returns its entry, so several bind functions can add to
// one class; another name for the same type is an error.
Registry::Entry& Registry::EntryOf(std::type_index type, std::string_view name)
{
    auto it = m_byType.find(type);
    if (it != m_byType.end()) {
        if (it->second->info.name != name)
            throw Error("host class " + it->second->info.name + " registered again as " + std::string(name));
        return *it->second;
    }
    // The documentation index is the list's size at this moment, so the ClassDoc pushed below must
    // be the next one added.
    Entry& e = m_entries.emplace_back(
        Entry{ClassInfo{std::string(name), type}, m_docs.classes.size(), 0, 0, 0, 0, 0, {}});
    m_byType.emplace(type, &e);
    m_byTypeInfo.clear(); // it may remember this type as unregistered
    SetTypeName(type, std::string(name));
    m_docs.classes.push_back(ClassDoc{std::string(name), {}, {}});
    NewClassTables(e);
    return e;
}

void Registry::NewClassTables(Entry& e)
{
    lua_State* L = m_state;
    for (int* ref : {&e.methods, &e.getters, &e.setters, &e.staticGetters, &e.staticSetters}) {
        lua_newtable(L);
        *ref = NewRef(L);
    }
    // Instances.
    lua_newtable(L);
    PrepareInstanceMetatable(L, -1);
    lua_pushstring(L, e.info.name.c_str());
    lua_setfield(L, -2, "__name");
    // InstanceNewIndex receives the setters, the getters and the class name as upvalues 1 to 3, in
    // the order they are pushed here.
    lua_rawgeti(L, LUA_REGISTRYINDEX, e.setters);
    lua_rawgeti(L, LUA_REGISTRYINDEX, e.getters);
    lua_pushstring(L, e.info.name.c_str());
    lua_pushcclosure(L, detail::InstanceNewIndex, 3);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, detail::InstanceToString);
    lua_setfield(L, -2, "__tostring");
    e.info.metatable = NewRef(L);
    SetIndex(e, true);
    // The class table at Host.<name>.
    PushTableAt(e.info.name, false);
    lua_newtable(L);
    // The copy is consumed by NewRef; the original stays on the stack to be stored in the parent
    // table.
    lua_pushvalue(L, -1);
    e.info.classTable = NewRef(L);
    lua_setfield(L, -2, Tail(e.info.name).c_str());
    lua_pop(L, 1);
    // typeid(void) stands for "no base", which still builds the class table's metatable.
    SetBase(e, typeid(void), nullptr);
}

// Links a class to its base and rebuilds the class table's metatable. The closures capture the
// base table and the constructor as they are at that moment, so this has to run again whenever
// either changes; Member does so when a constructor is first declared. Constructor and Base may
// therefore come in either order.
void Registry::SetBase(Entry& e, std::type_index base, void* (*toBase)(void*))
{
    lua_State* L = m_state;
    const ClassInfo* baseInfo = nullptr;
    if (base != typeid(void)) {
        auto found = m_byType.find(base);
        baseInfo = found == m_byType.end() ? nullptr : &found->second->info;
        if (baseInfo == nullptr)
            throw Error("base of " + e.info.name + " is not registered: register " + TypeName(base) +
                        " first");
        e.info.base = baseInfo;
        e.info.toBase = toBase;
        m_docs.classes[e.doc].base = baseInfo->name;
    }
    // The class table's metatable, rebuilt so that statics fall back to the base class.
    lua_rawgeti(L, LUA_REGISTRYINDEX, e.info.classTable);
    lua_newtable(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, e.staticGetters);
    if (baseInfo)
        lua_rawgeti(L, LUA_REGISTRYINDEX, baseInfo->classTable);
    else
        lua_pushnil(L);
    lua_pushcclosure(L, detail::StaticIndex, 2);
    lua_setfield(L, -2, "__index");
    lua_rawgeti(L, LUA_REGISTRYINDEX, e.staticSetters);
    lua_rawgeti(L, LUA_REGISTRYINDEX, e.staticGetters);
    lua_pushstring(L, e.info.name.c_str());
    lua_pushcclosure(L, detail::StaticNewIndex, 3);
    lua_setfield(L, -2, "__newindex");
    auto ctor = e.sets.find(SetKey(MemberDoc::Kind::Constructor, "new"));
    if (ctor != e.sets.end()) {
        lua_pushlightuserdata(L, ctor->second);
        lua_pushcclosure(L, DispatchOverloads, 1);
    } else {
        // Without a constructor, StaticCall gets nil as its first upvalue.
        lua_pushnil(L);
    }
    lua_pushstring(L, e.info.name.c_str());
    lua_pushcclosure(L, detail::StaticCall, 2);
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
}

// Creates the set, its documentation entry and its Lua closure on first use. Later calls with the
// same kind and name return the same set, so a further overload needs no change on the Lua side.
OverloadSet& Registry::Member(Entry& e, MemberDoc::Kind kind, std::string_view name)
{
    std::string key = SetKey(kind, name);
    auto it = e.sets.find(key);
    if (it != e.sets.end()) return *it->second;
    using Kind = MemberDoc::Kind;
    bool method = kind == Kind::Method;
    std::string shown =
        e.info.name + (kind == Kind::Constructor ? "" : (method ? ":" : ".") + std::string(name));
    OverloadSet& set = NewSet(shown, method);
    // Must come before the SetBase call below, which looks for the constructor in e.sets.
    e.sets.emplace(key, &set);
    m_docs.classes[e.doc].members.push_back(
        MemberDoc{kind, std::string(name), &set, nullptr, false, false, {}, {}, {}});
    lua_State* L = m_state;
    if (kind == Kind::Constructor) {
        SetBase(e, e.info.base ? e.info.base->type : typeid(void), e.info.toBase); // installs __call
        return set;
    }
    // Methods go into their own table, to be found through an instance; statics are stored in the
    // class table directly.
    lua_rawgeti(L, LUA_REGISTRYINDEX, method ? e.methods : e.info.classTable);
    lua_pushlightuserdata(L, &set);
    lua_pushcclosure(L, DispatchOverloads, 1);
    lua_setfield(L, -2, std::string(name).c_str());
    lua_pop(L, 1);
    return set;
}

OverloadSet& Registry::Accessor(Entry& e, bool isStatic, std::string_view name)
{
    // Not entered in e.sets, so a getter and a setter of the same name each get a set of their
    // own. An instance accessor counts as a method because self is its first argument.
    return NewSet(e.info.name + "." + std::string(name), !isStatic);
}

void Registry::AddProperty(Entry& e, bool isStatic, std::string_view name, TypeNameFn type, OverloadSet* get,
                           OverloadSet* set)
{
    lua_State* L = m_state;
    auto store = [&](int table, OverloadSet* s) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, table);
        lua_pushlightuserdata(L, s);
        lua_pushcclosure(L, DispatchOverloads, 1);
        lua_setfield(L, -2, std::string(name).c_str());
        lua_pop(L, 1);
    };
    store(isStatic ? e.staticGetters : e.getters, get);
    // An earlier Finish may have pointed __index at the bare methods table, where a getter would
    // never be found.
    if (!isStatic) SetIndex(e, true);
    // A read-only property arrives with a null set and stores no setter.
    if (set) store(isStatic ? e.staticSetters : e.setters, set);
    using Kind = MemberDoc::Kind;
    m_docs.classes[e.doc].members.push_back(MemberDoc{isStatic ? Kind::StaticProperty : Kind::Property,
                                                      std::string(name),
                                                      nullptr,
                                                      type,
                                                      true,
                                                      set != nullptr,
                                                      {},
                                                      {},
                                                      {}});
}

// Stores the function without an overload set, so registering the name again replaces it instead
// of adding an overload.
void Registry::AddRaw(Entry& e, bool isStatic, std::string_view name, lua_CFunction fn)
{
    lua_State* L = m_state;
    lua_rawgeti(L, LUA_REGISTRYINDEX, isStatic ? e.info.classTable : e.methods);
    lua_pushcfunction(L, fn);
    lua_setfield(L, -2, std::string(name).c_str());
    lua_pop(L, 1);
    m_docs.classes[e.doc].members.push_back(
        MemberDoc{isStatic ? MemberDoc::Kind::StaticMethod : MemberDoc::Kind::Method,
                  std::string(name),
                  nullptr,
                  nullptr,
                  false,
                  false,
                  {},
                  {},
                  {}});
    DeclaredLast(nullptr, &e);
}

void Registry::DeclaredLast(Overload* overload, const Entry* entry)
{
    m_last = {overload, entry ? entry->doc : static_cast<size_t>(-1)};
}

// Attaches to the last overload if there is one, otherwise to the last function or to the last
// member of the noted class. Parameter names may be left out for an overload, but if given their
// count must match.
Registry& Registry::Doc(std::string_view params, std::string summary)
{
    if (Overload* o = m_last.overload) {
        std::vector<ParamDoc> docs = ParseParamDocs(params);
        if (!params.empty() && docs.size() != o->params.size())
            throw Error("documentation names " + std::to_string(docs.size()) + " parameters (" +
                        std::string(params) + ") for an overload of " + std::to_string(o->params.size()));
        o->paramNames.clear();
        o->callbackArgNames.clear();
        for (size_t i = 0; i < docs.size(); ++i) {
            // Checked now, so that a callback named with the wrong count fails as it is declared.
            if (!docs[i].callbackArgs.empty()) NameCallbackArgs(o->params[i](), docs[i].callbackArgs);
            o->paramNames.push_back(std::move(docs[i].name));
            o->callbackArgNames.push_back(std::move(docs[i].callbackArgs));
        }
        o->summary = std::move(summary);
        return *this;
    }
    if (m_last.classDoc == static_cast<size_t>(-1)) {
        if (m_docs.functions.empty()) throw Error("documentation before anything was declared");
        m_docs.functions.back().rawParams = std::string(params);
        m_docs.functions.back().summary = std::move(summary);
        return *this;
    }
    // The noted declaration is the class's last member, because AddProperty and AddRaw append
    // theirs just before DeclaredLast is called.
    MemberDoc& member = m_docs.classes[m_last.classDoc].members.back();
    if (member.type && params.starts_with('(')) {
        // A property holding a callback: "(gameObject, index)" names the arguments it is called with.
        std::vector<ParamDoc> docs = ParseParamDocs(params);
        // "(a, b)" parses as one item with an empty name and two callback arguments; a name in
        // front or a second item is refused.
        if (docs.size() != 1 || !docs.front().name.empty())
            throw Error("a property's callback arguments are named as (a, b), not as " + std::string(params));
        // Called only for its check: it throws if the property's type is not a callback with that
        // many arguments.
        NameCallbackArgs(member.type(), docs.front().callbackArgs);
        member.callbackArgNames = std::move(docs.front().callbackArgs);
        member.summary = std::move(summary);
        return *this;
    }
    member.rawParams = std::string(params);
    member.summary = std::move(summary);
    return *this;
}

Registry& Registry::RawFunction(std::string_view name, lua_CFunction fn)
{
    auto dot = name.rfind('.');
    PushTableAt(dot == std::string_view::npos ? std::string_view() : name.substr(0, dot), true);
    lua_pushcfunction(m_state, fn);
    lua_setfield(m_state, -2, Tail(name).c_str());
    lua_pop(m_state, 1);
    m_docs.functions.push_back({std::string(name), nullptr, {}, {}});
    DeclaredLast(nullptr, nullptr);
    return *this;
}

void Registry::SetIndex(Entry& e, bool withProperties)
{
    lua_State* L = m_state;
    lua_rawgeti(L, LUA_REGISTRYINDEX, e.info.metatable);
    lua_rawgeti(L, LUA_REGISTRYINDEX, e.methods);
    if (withProperties) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, e.getters);
        lua_pushcclosure(L, detail::InstanceIndex, 2);
    }
    lua_setfield(L, -2, "__index"); // without properties the methods table itself: a faster lookup
    lua_pop(L, 1);
}

// Copies inherited methods, getters and setters into each subclass, so an instance lookup never
// has to climb the hierarchy. A name the subclass already has is kept, which hides the base's
// overloads of it. Running again is harmless: it only adds what is still absent. Copied closures
// point to the base's own sets, so overloads added to those later reach subclasses as well.
void Registry::Finish()
{
    lua_State* L = m_state;
    // Entries are in registration order and bases come first, so one pass reaches every level.
    for (Entry& e : m_entries) {
        if (!e.info.base) continue;
        const Entry& b = *m_byType.at(e.info.base->type);
        for (auto [mine, theirs] :
             {std::pair{e.methods, b.methods}, {e.getters, b.getters}, {e.setters, b.setters}}) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, mine);
            lua_rawgeti(L, LUA_REGISTRYINDEX, theirs);
            lua_pushnil(L);
            while (lua_next(L, -2) != 0) {
                lua_pushvalue(L, -2);
                // The stack is mine, theirs, key, value and a copy of the key, which puts mine at
                // -5.
                if (lua_rawget(L, -5) == LUA_TNIL) {
                    lua_pop(L, 1);
                    // Duplicates the key below the value: rawset consumes one copy, and lua_next
                    // needs the other to continue.
                    lua_pushvalue(L, -2);
                    lua_insert(L, -2);
                    lua_rawset(L, -5);
                } else {
                    lua_pop(L, 2);
                }
            }
            lua_pop(L, 2);
        }
    }
    // A separate pass after the copying, because a class with only inherited properties needs the
    // getter lookup too.
    for (Entry& e : m_entries) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, e.getters);
        lua_pushnil(L);
        bool hasProperties = lua_next(L, -2) != 0;
        // lua_next leaves a key and a value above the table, three slots to drop, or nothing when
        // the table is empty, one slot to drop.
        lua_settop(L, hasProperties ? -4 : -2);
        SetIndex(e, hasProperties);
    }
}

} // namespace tilehost::lua
