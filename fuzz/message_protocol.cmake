tilehost_fuzz(NAME fuzz_message_protocol SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/message_protocol.cpp
              DEPS host_net_socket)
