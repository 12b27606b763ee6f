# Third-party libraries, all from Debian packages (scripts/install-deps). Their headers are
# included as system headers so that our warnings stay ours.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

# The C++ build of Lua, so that a Lua error unwinds C++ frames and runs their destructors.
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4-c++)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)

add_library(thirdparty_rapidjson INTERFACE)
target_include_directories(thirdparty_rapidjson SYSTEM INTERFACE /usr/include)
target_compile_definitions(thirdparty_rapidjson INTERFACE RAPIDJSON_HAS_STDSTRING=1)
# RapidJSON 1.1's internal stack adds offsets to its null pointer before the first allocation,
# which the undefined-behaviour sanitizer stops on in every document and writer.
if(TILEHOST_SANITIZE STREQUAL "address")
  target_compile_options(thirdparty_rapidjson INTERFACE -fno-sanitize=pointer-overflow)
endif()

add_library(thirdparty_boost INTERFACE)
target_include_directories(thirdparty_boost SYSTEM INTERFACE /usr/include)
target_link_libraries(thirdparty_boost INTERFACE Threads::Threads)

add_library(thirdparty_stb INTERFACE)
target_include_directories(thirdparty_stb SYSTEM INTERFACE /usr/include/stb)

add_library(thirdparty_imgui INTERFACE)
target_include_directories(thirdparty_imgui SYSTEM INTERFACE /usr/include/imgui)
find_library(IMGUI_LIBRARY imgui)
if(IMGUI_LIBRARY)
  # libimgui.a takes its font rasteriser from Debian's shared stb (imgui.pc: Requires stb).
  find_library(STB_LIBRARY stb REQUIRED)
  target_link_libraries(thirdparty_imgui INTERFACE ${IMGUI_LIBRARY} ${STB_LIBRARY})
endif()

# Debian ships the SDL renderer backend of Dear ImGui as source only; it is compiled here, as a
# third-party unit (system headers, none of our warnings).
find_file(IMGUI_SDLRENDERER_SOURCE imgui_impl_sdlrenderer.cpp
  PATHS /usr/share/doc/libimgui-dev/examples/backends NO_DEFAULT_PATH)
if(NOT IMGUI_SDLRENDERER_SOURCE)
  message(FATAL_ERROR "imgui_impl_sdlrenderer.cpp not found: install libimgui-dev (scripts/install-deps)")
endif()
add_library(thirdparty_imgui_sdlrenderer STATIC ${IMGUI_SDLRENDERER_SOURCE})
target_include_directories(thirdparty_imgui_sdlrenderer SYSTEM PUBLIC /usr/include/imgui /usr/include/imgui/backends)
target_link_libraries(thirdparty_imgui_sdlrenderer PUBLIC thirdparty_imgui PkgConfig::SDL2)

foreach(t PkgConfig::LUA PkgConfig::LIBZIP PkgConfig::SNDFILE PkgConfig::SDL2 PkgConfig::FREETYPE PkgConfig::LIBJPEG)
  get_target_property(inc ${t} INTERFACE_INCLUDE_DIRECTORIES)
  if(inc)
    set_target_properties(${t} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${inc}")
  endif()
endforeach()
