tilehost_bench(NAME bench_net SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/net/NetBench.cpp
               DEPS host_setup host_net host_net_devserver host_net_socket thirdparty_boost)
