# Warnings every target of ours compiles with; CI makes them errors.
option(QUORREL_WERROR "Treat compiler warnings as errors" OFF)

add_library(quorrel_warnings INTERFACE)
target_compile_options(quorrel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough
  $<$<BOOL:${QUORREL_WERROR}>:-Werror>)
