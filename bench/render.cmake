tilehost_bench(NAME bench_render SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render/QuadsBench.cpp DEPS engine_render)
