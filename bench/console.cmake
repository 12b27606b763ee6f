tilehost_bench(NAME bench_console SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/console/ConsoleBench.cpp
  DEPS host_setup host_diagnostics_console engine_overlay engine_render)
