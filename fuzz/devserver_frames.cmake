tilehost_fuzz(NAME fuzz_devserver_frames SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/devserver_frames.cpp
              DEPS host_net_devserver)
