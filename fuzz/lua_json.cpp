// JSON text from outside (server bodies, files) through the scripts' "rapidjson" module: decode,
// encode, decode again. Errors are fine; crashes, hangs and a changed round trip are not.
#include "lua/Environment.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tilehost::lua::Environment* env = [] {
        auto* e = new tilehost::lua::Environment();
        e->Run(R"(
            json = require("rapidjson")
            function check(text)
                local ok, value = pcall(json.decode, text)
                if not ok then return end
                local once = json.encode(value)
                local twice = json.encode(json.decode(once))
                assert(once == twice, "round trip changed: " .. once .. " / " .. twice)
            end
        )",
               "=fuzz");
        return e;
    }();
    env->SetGlobal("input", std::string(reinterpret_cast<const char*>(data), size));
    try {
        env->Run("check(input)", "=fuzz");
    } catch (const tilehost::lua::ScriptError& e) {
        if (std::string(e.what()).find("round trip changed") != std::string::npos) std::abort();
    }
    env->Tick();
    return 0;
}
