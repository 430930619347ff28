# plonte's core library, for the main build and the fuzz build alike: every
# source under src/ but the entry point, with our flags (cmake/flags.cmake),
# cmark and toml++ as the tool has them.
#
#   plonte_add_core(TARGET ROOT SANITIZED ON|OFF)
#
# adds TARGET, a static library of ROOT/src/ (ROOT is the checkout), and
# writes the version header into this build's generated/. SANITIZED says
# whether the caller's flags turn on UndefinedBehaviorSanitizer.

# Included before the build's first target, which takes the language from here.
set(CMAKE_CXX_STANDARD 23)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/flags.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/cmark.cmake)
# toml++ is compiled in, header-only, by the one file that includes it. Its
# pkg-config flags ask for the shared library, so only its include folders
# are taken.
pkg_check_modules(TOMLPP REQUIRED tomlplusplus)

function(plonte_add_core target root)
  cmake_parse_arguments(PARSE_ARGV 2 core "" "SANITIZED" "")
  # A new file joins the build on the next configure.
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/src/*.cpp)
  list(REMOVE_ITEM sources ${root}/src/main/main.cpp)
  add_library(${target} STATIC ${sources})
  target_link_libraries(${target} PRIVATE plonte_flags)
  # The files that include toml++ compile it as the shipped library is built:
  # without its internal assertions, one of which some invalid files trip in
  # a Debug build although the parser then refuses them cleanly. And toml++
  # 3.3.0 reaches __builtin_unreachable() in
  # is_non_ascii_horizontal_whitespace for characters such as U+00B5 (a
  # switch without the case its bitmask test lets through); compiled, the
  # switch still answers right for every character, but the sanitizer would
  # stop on it. Those files leave that one check out, a flag g++ and clang
  # both take; no code of ours marks anything unreachable.
  foreach(source ${sources})
    file(STRINGS ${source} includes_toml REGEX "^#include <toml\\+\\+/")
    if(includes_toml)
      set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS "-DTOML_ASSERT(expr)=static_assert(true)")
      if(core_SANITIZED)
        set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=unreachable)
      endif()
    endif()
  endforeach()
  # The version has one home, project() (its value is in cmake/version.cmake).
  configure_file(${root}/src/main/cli/version.hpp.in ${CMAKE_BINARY_DIR}/generated/main/cli/version.hpp @ONLY)
  target_include_directories(${target} PUBLIC ${root}/src ${CMAKE_BINARY_DIR}/generated)
  target_include_directories(${target} SYSTEM PUBLIC ${TOMLPP_INCLUDE_DIRS})
  target_compile_definitions(${target} PUBLIC TOML_HEADER_ONLY=1)
  plonte_link_cmark(${target})
endfunction()
