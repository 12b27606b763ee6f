#pragma once
// The contract of every script-bound component: a component that carries a Lua script table.
#include "lua/ScriptValue.h"

#include <string>

namespace tilehost::engine {
class Object;
}

namespace tilehost::host {

class ILuaComponent {
  public:
    virtual ~ILuaComponent() = default;

    // The Lua class name the component was created for.
    virtual const std::string& scriptName() const = 0;
    virtual const lua::ScriptTable& luaScriptObj() const = 0;
    virtual void SetLuaScriptObj(lua::ScriptTable table) = 0;
    // The engine object that stands for the component: removing the component destroys it.
    virtual engine::Object* csCompObj() const = 0;
    virtual void SetCsCompObj(engine::Object* object) = 0;
    // Whether `self` is an instance of Lua class `className` or of a class derived from it.
    virtual bool IsKindOf(const lua::ScriptTable& self, const std::string& className) const = 0;
};

} // namespace tilehost::host
