tilehost_bench(NAME bench_lua SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/lua/LuaBench.cpp ${CMAKE_CURRENT_SOURCE_DIR}/lua/IdentityBench.cpp DEPS lua_binding engine_frame)
