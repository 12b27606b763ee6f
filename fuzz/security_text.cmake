tilehost_fuzz(NAME fuzz_security_text SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/security_text.cpp
              DEPS host_security)
