#pragma once
// The ILuaComponent accessors, written once for every script-bound component. The component keeps
// the members itself (`luaScriptName`, `m_luaScriptObj`, `m_csCompObj`) where its layout wants
// them, and lets this class reach them:
//
//     class Item : public engine::Behaviour, public LuaComponentAccessors<Item> {
//         friend class LuaComponentAccessors<Item>;
#include "host/bridge/ILuaComponent.h"
#include "host/bridge/ScriptTables.h"

#include <string>

namespace tilehost::host {

template <class Component> class LuaComponentAccessors : public ILuaComponent {
  public:
    const std::string& scriptName() const override { return Self().luaScriptName; }
    const lua::ScriptTable& luaScriptObj() const override { return Self().m_luaScriptObj; }
    void SetLuaScriptObj(lua::ScriptTable table) override { Self().m_luaScriptObj = std::move(table); }
    engine::Object* csCompObj() const override { return Self().m_csCompObj.Get(); }
    void SetCsCompObj(engine::Object* object) override { Self().m_csCompObj = object; }
    // The kind-test hook's answer for (self, className); the table given is tested.
    bool IsKindOf(const lua::ScriptTable& self, const std::string& className) const override
    {
        return ScriptIsKindOf(self, className);
    }

    // IsKindOf as a member of the component itself, for its binding: `.Method("IsKindOf", KindTest())`.
    static constexpr auto KindTest()
    {
        return static_cast<bool (Component::*)(const lua::ScriptTable&, const std::string&) const>(
            &LuaComponentAccessors::IsKindOf);
    }

  private:
    Component& Self() { return static_cast<Component&>(*this); }
    const Component& Self() const { return static_cast<const Component&>(*this); }
};

} // namespace tilehost::host
