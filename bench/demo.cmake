tilehost_bench(NAME bench_demo SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/demo/TableFrameBench.cpp
                                       ${CMAKE_CURRENT_SOURCE_DIR}/scroll/CountingAllocator.cpp
               DEPS host_setup engine_render)
# The benchmark packages the demo (its art is drawn at packaging time) with the built executable.
target_compile_definitions(bench_demo PRIVATE TILEHOST_BINARY_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(bench_demo tilehost)
