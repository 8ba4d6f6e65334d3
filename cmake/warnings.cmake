# The warnings every target of the tree builds with; CI makes them errors.
option(VAVIRAVE_WERROR "Treat warnings as errors" OFF)
add_library(vavirave_warnings INTERFACE)
target_compile_options(vavirave_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(VAVIRAVE_WERROR)
  target_compile_options(vavirave_warnings INTERFACE -Werror)
endif()
