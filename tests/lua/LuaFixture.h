#pragma once
// A fresh script environment per test, for Lua-driven tests of any subsystem's bindings:
//
//   class ZipLuaTest : public tilehost::lua::LuaFixture {};
//   TEST_F(ZipLuaTest, Zips) {
//       Bind(BindZip);
//       Run("ok = Host.ZipUtility.ZipFile('a', 'b')");
//       EXPECT_TRUE(Global<bool>("ok"));
//       EXPECT_EQ(Eval<int>("1 + 1"), 2);
//       EXPECT_THAT(ErrorOf("Host.ZipUtility.ZipFile(1)"), HasSubstr("bad argument #1"));
//   }
#include "lua/Environment.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tilehost::lua {

class LuaFixture : public ::testing::Test {
  protected:
    void Bind(Environment::BindFunction bind) { env.Bind(bind); }
    // Runs a snippet; a script error fails the test with its message and traceback.
    void Run(std::string_view code)
    {
        try {
            env.Run(code, "=test");
        } catch (const ScriptError& e) {
            ADD_FAILURE() << "script error: " << e.what();
        }
    }
    // The value of a Lua expression.
    template <class T> T Eval(std::string_view expression)
    {
        return env.Evaluate<T>("return " + std::string(expression), "=test");
    }
    template <class T> T Global(const std::string& name) { return env.Global<T>(name); }
    // The message of the error the snippet raises; fails the test when it raises none.
    std::string ErrorOf(std::string_view code)
    {
        try {
            env.Run(code, "=test");
        } catch (const ScriptError& e) {
            return e.Message();
        }
        ADD_FAILURE() << "no error from: " << code;
        return {};
    }

    Environment env;
};

} // namespace tilehost::lua
