tilehost_bench(NAME bench_scroll SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scroll/ScrollListBench.cpp ${CMAKE_CURRENT_SOURCE_DIR}/scroll/CountingAllocator.cpp
               DEPS host_setup host_ui_scroll)
