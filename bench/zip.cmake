tilehost_bench(NAME bench_zip SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/zip/ZipBench.cpp DEPS host_resources_zip)
