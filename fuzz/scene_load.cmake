tilehost_fuzz(NAME fuzz_scene_load SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/scene_load.cpp DEPS engine_frame)
