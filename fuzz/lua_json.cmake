tilehost_fuzz(NAME fuzz_lua_json SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/lua_json.cpp DEPS lua_binding)
