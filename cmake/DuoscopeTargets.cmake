# Shared compile settings and the include views that make the layering a build rule.

add_library(duoscope_options INTERFACE)
target_compile_options(duoscope_options INTERFACE -Wall -Wextra)
if(DUOSCOPE_WARNINGS_AS_ERRORS)
  target_compile_options(duoscope_options INTERFACE -Werror)
endif()
if(DUOSCOPE_SANITIZE)
  target_compile_options(duoscope_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(duoscope_options INTERFACE -fsanitize=address,undefined)
endif()

# An include view is a folder of links to some of src/'s folders. A target that
# sees only a view cannot include a header from a folder left out of it, so
# "game code includes platform/ only" is checked by the compiler.
function(duoscope_include_view name)
  set(view "${CMAKE_BINARY_DIR}/include-views/${name}")
  file(MAKE_DIRECTORY "${view}")
  foreach(folder IN LISTS ARGN)
    if(NOT EXISTS "${view}/${folder}")
      file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/${folder}" "${view}/${folder}" SYMBOLIC)
    endif()
  endforeach()
  set(DUOSCOPE_VIEW_${name} "${view}" PARENT_SCOPE)
endfunction()

set(DUOSCOPE_GAME_FOLDERS puzzle messaging input camera utils behaviours services)
duoscope_include_view(platform platform)
duoscope_include_view(engine platform engine)
duoscope_include_view(game platform ${DUOSCOPE_GAME_FOLDERS})
