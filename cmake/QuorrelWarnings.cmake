# Warnings every target of ours compiles with; CI makes them errors. -Wmissing-declarations finds
# a function defined outside any header and any anonymous namespace: a unity batch would let two
# such helpers of one name clash, or one file call another's by accident.
option(QUORREL_WERROR "Treat compiler warnings as errors" OFF)

add_library(quorrel_warnings INTERFACE)
target_compile_options(quorrel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough -Wmissing-declarations
  $<$<BOOL:${QUORREL_WERROR}>:-Werror>)
