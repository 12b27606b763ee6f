tilehost_fuzz(NAME fuzz_asset_decode SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/asset_decode.cpp DEPS engine_bundle)
