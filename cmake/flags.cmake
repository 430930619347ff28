# The flags of our own targets, g++ and clang alike, given to each target of
# ours that links them rather than to every target of a folder:
#
#   plonte_warnings  the warning set; errors with PLONTE_WERROR
#   plonte_flags     the warning set and, with PLONTE_SANITIZE (an option of
#                    the main build), AddressSanitizer and
#                    UndefinedBehaviorSanitizer, compiling and linking
#
# Third-party headers come in as system headers, so their warnings stay out
# of it.
option(PLONTE_WERROR "Treat warnings as errors" OFF)
add_library(plonte_warnings INTERFACE)
target_compile_options(plonte_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wmissing-declarations)
if(PLONTE_WERROR)
  target_compile_options(plonte_warnings INTERFACE -Werror)
endif()

add_library(plonte_flags INTERFACE)
target_link_libraries(plonte_flags INTERFACE plonte_warnings)
if(PLONTE_SANITIZE)
  target_compile_options(plonte_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(plonte_flags INTERFACE -fsanitize=address,undefined)
endif()
