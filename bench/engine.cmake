tilehost_bench(NAME bench_engine SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/engine/FrameBench.cpp ${CMAKE_CURRENT_SOURCE_DIR}/engine/DeepChainBench.cpp DEPS engine_frame)
