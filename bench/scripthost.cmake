tilehost_bench(NAME bench_scripthost SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scripthost/ScriptHostBench.cpp
               DEPS host_setup)
