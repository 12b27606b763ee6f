tilehost_fuzz(NAME fuzz_msg_decoder SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/msg_decoder.cpp
              DEPS host_net_socket_codec)
