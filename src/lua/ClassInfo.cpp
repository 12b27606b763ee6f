#include "lua/ClassInfo.h"

#include "lua/EnvCore.h"
#include "lua/ErrorBridge.h"
#include "lua/Stack.h"

#include "engine/scene/Object.h"

#include <map>
#include <new>
#include <random>

namespace tilehost::lua {

namespace {
// Seals boxes, so that foreign userdata is never taken for one.
std::uintptr_t Secret()
{
    static const std::uintptr_t secret = [] {
        std::random_device random;
        return (static_cast<std::uintptr_t>(random()) << 32) ^ random() ^ 0x9e3779b97f4a7c15ull;
    }();
    return secret;
}

std::uintptr_t SealOf(const void* box)
{
    return reinterpret_cast<std::uintptr_t>(box) ^ Secret();
}

std::map<std::type_index, std::string>& TypeNames()
{
    static std::map<std::type_index, std::string> names;
    return names;
}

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
    core.identityTable = luaL_ref(L, LUA_REGISTRYINDEX);
}

class SharedHolder final : public Holder {
  public:
    SharedHolder(std::shared_ptr<void> owner, void* raw) : m_owner(std::move(owner)), m_raw(raw) {}
    void* Get() const noexcept override { return m_raw; }
    std::shared_ptr<void> Owner() const override { return m_owner; }

  private:
    std::shared_ptr<void> m_owner;
    void* m_raw;
};

class BorrowedHolder final : public Holder {
  public:
    explicit BorrowedHolder(void* raw) : m_raw(raw) {}
    void* Get() const noexcept override { return m_raw; }

  private:
    void* m_raw;
};

class EngineHolder final : public Holder {
  public:
    EngineHolder(const ClassInfo& cls, std::shared_ptr<void> slot, std::shared_ptr<void> owner)
        : m_cls(cls), m_slot(std::static_pointer_cast<engine::ObjectSlot>(std::move(slot))),
          m_owner(std::move(owner))
    {
    }
    void* Get() const noexcept override
    {
        return m_slot->object ? m_cls.fromEngineObject(m_slot->object) : nullptr;
    }
    std::shared_ptr<void> Owner() const override { return m_owner; }

  private:
    const ClassInfo& m_cls;
    std::shared_ptr<engine::ObjectSlot> m_slot;
    std::shared_ptr<void> m_owner; // shared engine objects (assets) only
};

int CollectBox(lua_State* L)
{
    auto* box = static_cast<Box*>(lua_touserdata(L, 1));
    if (box && box->holder) {
        EnvCore::Running running(L); // a host object's destructor may call scripts
        box->holder->~Holder();
        box->holder = nullptr;
    }
    return 0;
}
} // namespace

Box* ToBox(lua_State* L, int index)
{
    // Light userdata has no length, so it fails the size test.
    auto* box = static_cast<Box*>(lua_touserdata(L, index));
    if (box == nullptr || lua_rawlen(L, index) < sizeof(Box)) return nullptr;
    return box->seal == SealOf(box) ? box : nullptr;
}

bool BoxIsA(const Box& box, const ClassInfo& target)
{
    for (const ClassInfo* c = box.cls; c; c = c->base)
        if (c == &target) return true;
    return false;
}

void* CastBox(const Box& box, const ClassInfo& target)
{
    if (!BoxIsA(box, target)) return nullptr;
    void* p = box.holder ? box.holder->Get() : nullptr;
    if (p == nullptr) throw StaleError(box.cls->name + " was destroyed");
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
    if (lua_rawgetp(L, -1, identity) != LUA_TNIL) {
        lua_replace(L, -2);
        return true;
    }
    lua_pop(L, 2);
    return false;
}

bool PushCachedObject(lua_State* L, std::int64_t instanceId)
{
    PushIdentityTable(L);
    if (lua_rawgeti(L, -1, instanceId) != LUA_TNIL) {
        lua_replace(L, -2);
        return true;
    }
    lua_pop(L, 2);
    return false;
}

namespace {
// Allocates the box with its holder in one userdata, sets the metatable, leaves it on the stack.
template <class H, class... A> void NewBox(lua_State* L, const ClassInfo& cls, A&&... args)
{
    constexpr size_t offset = (sizeof(Box) + alignof(H) - 1) / alignof(H) * alignof(H);
    void* mem = lua_newuserdatauv(L, offset + sizeof(H), 0);
    auto* box = new (mem) Box{SealOf(mem), &cls, nullptr};
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls.metatable);
    lua_setmetatable(L, -2); // __gc is set, so the holder is destroyed even if construction fails
    box->holder = new (static_cast<char*>(mem) + offset) H(std::forward<A>(args)...);
}

void Remember(lua_State* L, const void* identity)
{
    PushIdentityTable(L);
    lua_pushvalue(L, -2);
    lua_rawsetp(L, -2, identity);
    lua_pop(L, 1);
}

void Remember(lua_State* L, std::int64_t instanceId)
{
    PushIdentityTable(L);
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, instanceId);
    lua_pop(L, 1);
}
} // namespace

void NewObjectBox(lua_State* L, const ClassInfo& cls, const void* identity, std::shared_ptr<void> owner,
                  void* raw)
{
    if (owner)
        NewBox<SharedHolder>(L, cls, std::move(owner), raw);
    else
        NewBox<BorrowedHolder>(L, cls, raw);
    Remember(L, identity);
}

void ForgetDeadObjects(lua_State* L)
{
    PushIdentityTable(L);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        Box* box = ToBox(L, -1);
        if (box && (!box->holder || box->holder->Get() == nullptr)) {
            lua_pushvalue(L, -2);
            lua_pushnil(L);
            lua_rawset(L, -5); // assigning nil to an existing field during lua_next is allowed
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

void NewEngineBox(lua_State* L, const ClassInfo& cls, std::shared_ptr<void> slot, std::int64_t instanceId,
                  std::shared_ptr<void> owner)
{
    if (cls.fromEngineObject == nullptr) throw Error(cls.name + " is not registered as an engine class");
    NewBox<EngineHolder>(L, cls, cls, std::move(slot), std::move(owner));
    Remember(L, instanceId);
}

// Instance metatables: the tag and the finaliser every box needs.
void PrepareInstanceMetatable(lua_State* L, int index)
{
    index = lua_absindex(L, index);
    lua_pushcfunction(L, CollectBox);
    lua_setfield(L, index, "__gc");
}

} // namespace tilehost::lua
