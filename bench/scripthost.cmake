tilehost_bench(NAME bench_scripthost SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scripthost/ScriptHostBench.cpp
                       ${CMAKE_CURRENT_SOURCE_DIR}/scripthost/FrameStabilityBench.cpp
                       ${CMAKE_CURRENT_SOURCE_DIR}/scripthost/SpawnBench.cpp
               DEPS host_setup)
