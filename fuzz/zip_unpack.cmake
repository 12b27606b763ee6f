tilehost_fuzz(NAME fuzz_zip_unpack SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/zip_unpack.cpp DEPS host_resources_zip)
