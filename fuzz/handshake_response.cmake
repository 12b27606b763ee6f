tilehost_fuzz(NAME fuzz_handshake_response SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/handshake_response.cpp
              DEPS host_net_socket)
