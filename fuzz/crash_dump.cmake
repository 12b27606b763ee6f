tilehost_fuzz(NAME fuzz_crash_dump SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/crash_dump.cpp DEPS engine_platform)
