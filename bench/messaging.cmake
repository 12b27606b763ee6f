tilehost_bench(NAME bench_messaging SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/messaging/MessagingBench.cpp
               DEPS host_messaging)
