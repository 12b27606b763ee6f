tilehost_bench(NAME bench_demo SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/demo/DemoScreensBench.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/demo/DemoScreen.cpp ${CMAKE_CURRENT_SOURCE_DIR}/demo/DemoScenes.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/scroll/CountingAllocator.cpp
  DEPS host_setup engine_render engine_ui engine_audio)
# The benchmark packages the demo (its art is drawn at packaging time) with the built executable.
add_dependencies(bench_demo tilehost)
