tilehost_bench(NAME bench_session SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/session/SessionBench.cpp
               DEPS host_net_session engine_frame)
