# cmark as plonte links it, for the main build and the fuzz build alike, so
# that the fuzz targets run the parse the edits run.
#
#   plonte_link_cmark(TARGET)  links TARGET, a library of plonte's core, with
#                              cmark and, where it applies, the wrap below.
#
# PLONTE_CMARK_STATIC (ON by default) links cmark's static archive: resolving
# the symbols of the shared cmark at start-up was a large part of what
# `plonte --version` cost. With the option OFF, or where no archive is
# installed beside pkg-config's cmark, the shared library is linked and every
# parse is whole.
#
# The wrap: the structure edits read only the parse's block nodes, never the
# inline nodes that cmark's last pass makes of each paragraph and heading,
# more than a third of a parse. cmark has no option to leave that pass out,
# so its call for each block (cmark_parse_inlines, made by
# cmark_parser_finish once every block is final) goes through a function of
# ours that skips it for the edits' own parses (src/structure/inline_pass.cpp).
# The function is internal to cmark: no installed header declares it, and the
# archive carries no debug information, so the wrapper's hand-written
# prototype cannot be compiled or read against anything at configure time.
# The wrap is therefore applied only to the versions listed here, each checked
# by hand (for 0.30.2, in the disassembly of its blocks.o): four arguments
# (the allocator, the block, the reference map, the options as an int), one
# call per paragraph and heading from cmark_parser_finish once every block is
# final, and the block's text freed by the caller after it. A new version
# joins the list after the same check; tests/structure holds the blocks of the
# parse without the pass to those of a whole parse in every build that wraps.
set(PLONTE_CMARK_WRAP_VERSIONS 0.30.2)

option(PLONTE_CMARK_STATIC "Link cmark's static archive where one is installed (else the shared library)" ON)

find_package(PkgConfig REQUIRED)
pkg_check_modules(CMARK REQUIRED IMPORTED_TARGET libcmark)

# Only the archive of the installation pkg-config describes: one from another
# prefix would not match the headers compiled against. A search that failed
# leaves no entry in the cache, so tools that read the cache (tools/,
# bench/) find the archive there only when it is linked.
set(PLONTE_CMARK_WRAP OFF)
if(PLONTE_CMARK_STATIC)
  find_library(PLONTE_CMARK_ARCHIVE NAMES libcmark.a HINTS ${CMARK_LIBRARY_DIRS} PATHS ${CMARK_LIBDIR} NO_DEFAULT_PATH)
  if(NOT PLONTE_CMARK_ARCHIVE)
    unset(PLONTE_CMARK_ARCHIVE CACHE)
    message(STATUS "cmark ${CMARK_VERSION}: no static archive in ${CMARK_LIBDIR}: linking the shared library, whole parse")
  endif()
else()
  unset(PLONTE_CMARK_ARCHIVE CACHE)
  message(STATUS "cmark ${CMARK_VERSION}: PLONTE_CMARK_STATIC is OFF: linking the shared library, whole parse")
endif()

if(PLONTE_CMARK_ARCHIVE)
  # The version compiled against, from the header beside cmark.h, and the
  # version pkg-config reports for the archive must agree.
  set(header_version "")
  if(EXISTS "${CMARK_INCLUDEDIR}/cmark_version.h")
    file(STRINGS "${CMARK_INCLUDEDIR}/cmark_version.h" header_version
         REGEX "^#define CMARK_VERSION_STRING \"[^\"]*\"")
    string(REGEX REPLACE ".*\"([^\"]*)\".*" "\\1" header_version "${header_version}")
  endif()
  execute_process(COMMAND ${CMAKE_NM} ${PLONTE_CMARK_ARCHIVE} OUTPUT_VARIABLE archive_symbols ERROR_QUIET)
  if(NOT header_version STREQUAL CMARK_VERSION)
    set(why "its header says version '${header_version}', pkg-config ${CMARK_VERSION}")
  elseif(NOT CMARK_VERSION IN_LIST PLONTE_CMARK_WRAP_VERSIONS)
    set(why "the wrap was checked against ${PLONTE_CMARK_WRAP_VERSIONS} only")
  elseif(NOT archive_symbols MATCHES "[0-9a-f]+ T cmark_parse_inlines\n")
    set(why "the archive does not define cmark_parse_inlines")
  else()
    set(PLONTE_CMARK_WRAP ON)
  endif()
  if(PLONTE_CMARK_WRAP)
    message(STATUS "cmark ${CMARK_VERSION}: static archive ${PLONTE_CMARK_ARCHIVE}; the edits' parses skip the inline pass (--wrap=cmark_parse_inlines)")
  else()
    message(STATUS "cmark ${CMARK_VERSION}: static archive ${PLONTE_CMARK_ARCHIVE}; whole parse, no wrap: ${why}")
  endif()
  unset(header_version)
  unset(archive_symbols)
  unset(why)
endif()

function(plonte_link_cmark target)
  if(PLONTE_CMARK_ARCHIVE)
    target_include_directories(${target} SYSTEM PUBLIC ${CMARK_INCLUDE_DIRS})
    target_compile_definitions(${target} PUBLIC CMARK_STATIC_DEFINE)
    target_link_libraries(${target} PUBLIC ${PLONTE_CMARK_ARCHIVE})
  else()
    target_link_libraries(${target} PUBLIC PkgConfig::CMARK)
  endif()
  # Public: the tests see whether the parses they compare differ at all.
  if(PLONTE_CMARK_WRAP)
    target_compile_definitions(${target} PUBLIC PLONTE_SKIP_INLINE_PASS=1)
    target_link_options(${target} INTERFACE "LINKER:--wrap=cmark_parse_inlines")
  endif()
endfunction()
