tilehost_bench(NAME bench_ui SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ui/UiBench.cpp DEPS engine_ui)
