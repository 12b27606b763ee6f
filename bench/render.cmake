tilehost_bench(NAME bench_render SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render/QuadsBench.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/render/UiFrameBench.cpp DEPS engine_render engine_ui)
