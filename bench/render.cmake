tilehost_bench(NAME bench_render SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render/QuadsBench.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/render/UiFrameBench.cpp ${CMAKE_CURRENT_SOURCE_DIR}/render/TextBench.cpp
  DEPS engine_render engine_ui)
