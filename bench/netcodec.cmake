tilehost_bench(NAME bench_netcodec SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/netcodec/NetCodecBench.cpp
               DEPS host_net_socket)
