tilehost_fuzz(NAME fuzz_wav_decode SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/wav_decode.cpp DEPS host_audio)
