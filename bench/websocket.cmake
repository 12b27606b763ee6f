tilehost_bench(NAME bench_websocket SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/websocket/WebSocketBench.cpp
               DEPS engine_websocket thirdparty_boost)
