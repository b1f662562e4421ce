# The web build (emcmake, emscripten 3.1.6): SDL2, zlib, libspng and FreeType
# come from scripts/web-deps.sh's prefix, the header-only libraries from the
# host's /usr/include through a folder of links (all of /usr/include would
# bring in glibc's headers), and compat/ fills libc++ 13's gaps.
set(DUOSCOPE_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "Prefix of the wasm libraries")
list(APPEND CMAKE_FIND_ROOT_PATH "${DUOSCOPE_WEB_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${DUOSCOPE_WEB_DEPS}")
# Not the SDL2 config in emscripten's sysroot: that one asks for the SDL port, which downloads.
set(SDL2_DIR "${DUOSCOPE_WEB_DEPS}/lib/cmake/SDL2" CACHE PATH "SDL2 built from Debian's source" FORCE)

set(host_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${host_headers}")
foreach(entry nlohmann CLI tiny_gltf.h)
  if(NOT EXISTS "${host_headers}/${entry}")
    file(CREATE_LINK "/usr/include/${entry}" "${host_headers}/${entry}" SYMBOLIC)
  endif()
endforeach()

# Exceptions are caught (validate's error paths depend on it).
target_compile_options(duoscope_options INTERFACE -fexceptions)
# compat/coroutine is that deprecated header, by design.
target_compile_options(duoscope_options INTERFACE -Wno-deprecated-experimental-coroutine)
target_link_options(duoscope_options INTERFACE -fexceptions)
target_include_directories(duoscope_options SYSTEM BEFORE INTERFACE "${PROJECT_SOURCE_DIR}/compat" "${host_headers}")

foreach(name nlohmann_json::nlohmann_json TinyGLTF::TinyGLTF CLI11::CLI11)
  add_library(${name} INTERFACE IMPORTED)
endforeach()
# Before libc on the link line, so that its sinf and cosf are glibc's (web-deps.sh says why).
target_link_libraries(duoscope_options INTERFACE "${DUOSCOPE_WEB_DEPS}/lib/libglibc-sincosf.a")

add_library(web_spng STATIC IMPORTED)
set_target_properties(web_spng PROPERTIES IMPORTED_LOCATION "${DUOSCOPE_WEB_DEPS}/lib/libspng.a"
  INTERFACE_INCLUDE_DIRECTORIES "${DUOSCOPE_WEB_DEPS}/include"
  INTERFACE_LINK_LIBRARIES "${DUOSCOPE_WEB_DEPS}/lib/libz.a")
