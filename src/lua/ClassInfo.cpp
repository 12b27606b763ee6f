/*
 * Carries host objects into Lua as sealed userdata and finds them again from there. NewObjectBox
 * and NewEngineBox build a box, give it its class's metatable and record it in a weak identity
 * table, where PushCachedObject looks it up later. On the way back, ToBox checks the seal and
 * CastBox walks the class chain to the wanted type. CollectBox ends a box by resealing it as
 * Collected and destroying its contents.
 */
#include "lua/ClassInfo.h"

#include "lua/EnvCore.h"
#include "lua/ErrorBridge.h"
#include "lua/Stack.h"

#include "engine/scene/Object.h"

#include <map>
#include <new>
#include <random>

namespace tilehost::lua {

std::uintptr_t MakeBoxSecret()
{
    std::random_device random;
    // The low bits carry the kind, so the secret leaves them clear.
    return ((static_cast<std::uintptr_t>(random()) << 32) ^ random() ^ 0x9e3779b97f4a7c15ull) &
           ~std::uintptr_t{7};
}

namespace {
// One map serves the whole process, so the names are shared by its environments.
std::map<std::type_index, std::string>& TypeNames()
{
    static std::map<std::type_index, std::string> names;
    return names;
}

// Leaves the table on the stack, making it on first use. Its values are weak, so being listed here
// does not keep a box from being collected.
void PushIdentityTable(lua_State* L)
{
    EnvCore& core = CoreOf(L);
    if (core.identityTable != 0) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, core.identityTable);
        return;
    }
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    // luaL_ref pops the copy made above, and the table itself stays for the caller.
    core.identityTable = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Box has no virtual destructor, so the caller must name the layout from the box's kind. The
// memory itself is Lua's to free.
template <class B> void Destroy(Box& box)
{
    static_cast<B&>(box).~B();
}

int CollectBox(lua_State* L)
{
    auto* box = ToBox(L, 1);
    // A box finalised earlier has dead members, so a second run must stop here.
    if (box == nullptr || KindOf(*box) == BoxKind::Collected) return 0;
    EnvCore::Running running(L); // a host object's destructor may call scripts
    // Read before the reseal, which overwrites the kind.
    const BoxKind kind = KindOf(*box);
    box->seal = SealOf(box, BoxKind::Collected); // first: what the destructors reach finds it gone
    switch (kind) {
    case BoxKind::Borrowed:
        Destroy<BorrowedBox>(*box);
        break;
    case BoxKind::Shared:
        Destroy<SharedBox>(*box);
        break;
    case BoxKind::Engine:
        Destroy<EngineBox>(*box);
        break;
    case BoxKind::SharedEngine:
        Destroy<SharedEngineBox>(*box);
        break;
    case BoxKind::Collected:
        break;
    }
    return 0;
}
} // namespace

Box* ToBox(lua_State* L, int index)
{
    // Light userdata has no length, so it fails the size test.
    auto* box = static_cast<Box*>(lua_touserdata(L, index));
    // The size comes before the seal, since a smaller block has no seal to read.
    if (box == nullptr || lua_rawlen(L, index) < sizeof(Box)) return nullptr;
    // An Engine box is sealed with address xor secret xor 3, and KindOf takes the first two out
    // again, leaving 3, which is below 5. Other userdata would have to match all the higher bits
    // to pass. A Collected box gives 0 and still counts as a box.
    return static_cast<std::uintptr_t>(KindOf(*box)) < kBoxKinds ? box : nullptr;
}

std::shared_ptr<void> BoxOwner(const Box& box)
{
    switch (KindOf(box)) {
    case BoxKind::Shared:
        return static_cast<const SharedBox&>(box).owner;
    case BoxKind::SharedEngine:
        return static_cast<const SharedEngineBox&>(box).owner;
    default:
        return nullptr;
    }
}

bool BoxIsA(const Box& box, const ClassInfo& target)
{
    for (const ClassInfo* c = box.cls; c; c = c->base)
        if (c == &target) return true;
    return false;
}

void* CastBox(const Box& box, const ClassInfo& target)
{
    // The class is tested before the object, so a wrong class gives null even when the object is
    // already destroyed.
    if (!BoxIsA(box, target)) return nullptr;
    void* p = BoxTarget(box);
    if (p == nullptr) throw StaleError(box.cls->name + " was destroyed");
    // A base may lie at an offset inside the object, so each step converts the pointer. For a
    // chain C, B, A with target A, it goes through C's toBase and then B's.
    for (const ClassInfo* c = box.cls; c != &target; c = c->base)
        p = c->toBase(p);
    return p;
}

std::string TypeNameAt(lua_State* L, int index)
{
    if (Box* box = ToBox(L, index)) return box->cls->name;
    return luaL_typename(L, index);
}

void ThrowExpected(lua_State* L, int index, const std::string& expected)
{
    std::string got = lua_type(L, index) == LUA_TNONE ? "no value" : TypeNameAt(L, index);
    throw TypeError(expected + " expected, got " + got);
}

void SetTypeName(std::type_index type, std::string name)
{
    TypeNames()[type] = std::move(name);
}

std::string TypeName(std::type_index type, const char* fallback)
{
    auto it = TypeNames().find(type);
    if (it != TypeNames().end()) return it->second;
    return fallback ? fallback : type.name();
}

bool PushCachedObject(lua_State* L, const void* identity)
{
    PushIdentityTable(L);
    // An entry whose box was collected reads as nil, like one never made. A hit leaves just the
    // value on the stack, a miss leaves nothing.
    if (lua_rawgetp(L, -1, identity) != LUA_TNIL) {
        lua_replace(L, -2);
        return true;
    }
    lua_pop(L, 2);
    return false;
}

bool PushCachedObject(lua_State* L, std::int64_t instanceId)
{
    // Engine objects take two steps: the instance id gives a place, and the place indexes the
    // identity table. Place 0 means the id is not known.
    const std::size_t place = CoreOf(L).identities.Find(instanceId);
    if (place == 0) return false;
    PushIdentityTable(L);
    if (lua_rawgeti(L, -1, static_cast<lua_Integer>(place)) != LUA_TNIL) { // else collected
        lua_replace(L, -2);
        return true;
    }
    lua_pop(L, 2);
    return false;
}

namespace {
// Makes the userdata of a box of layout B, sets its metatable and leaves it on the stack.
template <class B> void NewBox(lua_State* L, BoxKind kind, B&& contents)
{
    void* mem = lua_newuserdatauv(L, sizeof(B), 0);
    auto* box = new (mem) B(std::move(contents));
    // The seal depends on the box's own address, so it can be made only once the box is in place;
    // callers pass 0 until then.
    box->seal = SealOf(box, kind);
    lua_rawgeti(L, LUA_REGISTRYINDEX, box->cls->metatable);
    lua_setmetatable(L, -2); // sets __gc: from here the box is finalised
}

// Expects the box on top of the stack and leaves it there. Pushing the table moves the box to -2,
// which is the value copied.
void Remember(lua_State* L, const void* identity)
{
    PushIdentityTable(L);
    lua_pushvalue(L, -2);
    lua_rawsetp(L, -2, identity);
    lua_pop(L, 1);
}

} // namespace

void NewObjectBox(lua_State* L, const ClassInfo& cls, const void* identity, std::shared_ptr<void> owner,
                  void* raw)
{
    if (owner)
        NewBox(L, BoxKind::Shared, SharedBox{{{0, &cls}, raw}, std::move(owner)});
    else
        NewBox(L, BoxKind::Borrowed, BorrowedBox{{0, &cls}, raw});
    Remember(L, identity);
}

bool ForgetDeadObjects(lua_State* L, std::size_t entries)
{
    EngineIdentities& sweep = CoreOf(L).identities;
    // True here means there was nothing to do, so a caller can repeat the call until it returns
    // true.
    if (!sweep.Passing()) return true;
    PushIdentityTable(L);
    const bool over = sweep.Advance(L, -1, entries);
    lua_pop(L, 1);
    return over;
}

void NewEngineBox(lua_State* L, const ClassInfo& cls, const std::shared_ptr<engine::ObjectSlot>& slot,
                  std::shared_ptr<void> owner)
{
    // BoxTarget calls fromEngineObject on each access to a living object, so a class without it
    // must not get an engine box.
    if (cls.fromEngineObject == nullptr) throw Error(cls.name + " is not registered as an engine class");
    PushIdentityTable(L); // first, so that nothing moves: (cache, box) → (box)
    if (owner)
        NewBox(L, BoxKind::SharedEngine, SharedEngineBox{{{0, &cls}, slot}, std::move(owner)});
    else
        NewBox(L, BoxKind::Engine, EngineBox{{0, &cls}, slot});
    CoreOf(L).identities.Remember(L, -2, slot);
    // Moves the box into the cache table's place, leaving one new value on the stack.
    lua_replace(L, -2);
}

// Instance metatables: the tag and the finaliser every box needs.
void PrepareInstanceMetatable(lua_State* L, int index)
{
    // Pushing the finaliser shifts relative positions: an index of -1 would then name the function
    // instead of the metatable.
    index = lua_absindex(L, index);
    lua_pushcfunction(L, CollectBox);
    lua_setfield(L, index, "__gc");
}

} // namespace tilehost::lua
