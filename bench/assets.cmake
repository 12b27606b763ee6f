tilehost_bench(NAME bench_assets SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/assets/AssetBench.cpp DEPS host_setup thirdparty_stb)
