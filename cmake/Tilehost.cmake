# Helpers that every unit's CMakeLists.txt uses, so that each one stays a few lines long.

set(TILEHOST_WARNINGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual)
if(TILEHOST_WERROR)
  list(APPEND TILEHOST_WARNINGS -Werror)
endif()

# Fuzz builds trace coverage in every unit, so libFuzzer is guided by the parsers' own branches
# and not only by the fuzz targets' few lines.
if(TILEHOST_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(TILEHOST_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(TILEHOST_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# tilehost_library(NAME name [DEPS targets...] [PRIVATE_DEPS targets...])
# A static library of every .cpp in the calling folder (not its subfolders, which are units
# of their own). Headers are included as "layer/sub/File.h" from src/.
function(tilehost_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # Headers only.
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
    return()
  endif()
  add_library(${ARG_NAME} STATIC ${sources})
  target_include_directories(${ARG_NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${ARG_NAME} PRIVATE ${TILEHOST_WARNINGS})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY TILEHOST_LIBRARIES ${ARG_NAME})
endfunction()

# tilehost_link_all_libraries(target): links every tilehost library into target, once all
# units are known (called deferred from the app's folder).
function(tilehost_link_all_libraries target)
  get_property(libs GLOBAL PROPERTY TILEHOST_LIBRARIES)
  target_link_libraries(${target} PRIVATE ${libs})
endfunction()

# Tests that start a Java VM (or crash on purpose) need the sanitizers to leave the VM's signals
# and its own allocations alone: tilehost_test(... ENVIRONMENT ${TILEHOST_JVM_TEST_ENVIRONMENT}).
set(TILEHOST_JVM_TEST_ENVIRONMENT "ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0")

# tilehost_test(NAME name [DEPS targets...] [SOURCES files...] [LABELS labels...]
#               [ENVIRONMENT VAR=value...])
# A GoogleTest executable of every .cpp in the calling folder (or SOURCES), registered with
# CTest one case at a time as "<name>:<Suite.Case>" (parameterised cases by their parameter's
# name, never its bytes). Each case is labelled with its layer, the folder under tests/
# (engine, lua, host, app), so `ctest -L host` runs one layer. TILEHOST_SOURCE_DIR and
# TILEHOST_PYTHON reach the tests as macros.
function(tilehost_test)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;SOURCES;LABELS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT ARG_SOURCES)
    message(STATUS "${ARG_NAME}: no test sources yet, skipped")
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${ARG_NAME} PRIVATE ${TILEHOST_WARNINGS})
  target_compile_definitions(${ARG_NAME} PRIVATE
    TILEHOST_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TILEHOST_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TILEHOST_PYTHON="/usr/bin/python3")
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" layer "${relative}")
  # A folder's labels reach every test in it; discovered tests cannot carry a list of labels.
  set_property(DIRECTORY APPEND PROPERTY LABELS ${layer} ${ARG_LABELS})
  # Empty values would shift the property pairs: only the ones given.
  set(properties TIMEOUT 300)
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${ARG_NAME}:" NO_PRETTY_VALUES
    PROPERTIES ${properties})
endfunction()

# tilehost_bench(NAME name SOURCES files... [DEPS targets...])
# A Google Benchmark executable; benchmarks are run by `make bench`, never by the tests.
function(tilehost_bench)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;SOURCES" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/bench)
  target_compile_options(${ARG_NAME} PRIVATE ${TILEHOST_WARNINGS})
  target_compile_definitions(${ARG_NAME} PRIVATE TILEHOST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                TILEHOST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  set_property(GLOBAL APPEND PROPERTY TILEHOST_BENCHES ${ARG_NAME})
endfunction()

# tilehost_fuzz(NAME name SOURCE file [DEPS targets...])
# With TILEHOST_FUZZ (clang), a libFuzzer binary. Otherwise the same entry point linked with a
# replay driver that runs every input of fuzz/corpus/<name>/ once, registered as a test, so the
# seed corpus keeps passing in every build.
function(tilehost_fuzz)
  cmake_parse_arguments(ARG "" "NAME;SOURCE" "DEPS" ${ARGN})
  if(TILEHOST_FUZZ)
    add_executable(${ARG_NAME} ${ARG_SOURCE})
    target_compile_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${ARG_NAME} ${ARG_SOURCE} ${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    add_test(NAME ${ARG_NAME}.corpus
      COMMAND ${ARG_NAME} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${ARG_NAME})
    # Labelled with the layer of the code it feeds (its first dependency: host_..., lua_..., engine_...).
    list(GET ARG_DEPS 0 first_dep)
    string(REGEX REPLACE "_.*" "" layer "${first_dep}")
    set_tests_properties(${ARG_NAME}.corpus PROPERTIES TIMEOUT 300 LABELS "fuzz;${layer}")
  endif()
  target_include_directories(${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${ARG_NAME} PRIVATE ${TILEHOST_WARNINGS})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS})
endfunction()
