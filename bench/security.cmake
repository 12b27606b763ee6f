tilehost_bench(NAME bench_security SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/security/SecurityBench.cpp
               DEPS host_security OpenSSL::Crypto)
