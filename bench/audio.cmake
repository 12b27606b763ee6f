tilehost_bench(NAME bench_audio SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/audio/MixerBench.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/audio/WavBench.cpp
               DEPS engine_audio host_audio PkgConfig::SNDFILE)
