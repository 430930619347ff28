# The warning set of every build of ours, g++ and clang alike. PLONTE_WERROR
# turns the warnings into errors; third-party headers come in as system
# headers, so their warnings stay out of it.
option(PLONTE_WERROR "Treat warnings as errors" OFF)
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wmissing-declarations)
if(PLONTE_WERROR)
  add_compile_options(-Werror)
endif()
