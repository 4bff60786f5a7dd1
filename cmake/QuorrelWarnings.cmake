# Warnings every target of ours compiles with; CI makes them errors. -Wmissing-declarations finds
# a function defined outside any header and any anonymous namespace: a unity batch would let two
# such helpers of one name clash, or one file call another's by accident.
option(QUORREL_WERROR "Treat compiler warnings as errors" OFF)

add_library(quorrel_warnings INTERFACE)
# Clang (CI's sanitizer builds) names that check -Wmissing-prototypes, and warns of libstdc++'s own
# use of std::get_temporary_buffer inside std::stable_sort, deprecated in C++23.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(_quorrel_compiler_warnings -Wmissing-prototypes -Wno-deprecated-declarations)
else()
  set(_quorrel_compiler_warnings -Wmissing-declarations)
endif()
target_compile_options(quorrel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough ${_quorrel_compiler_warnings}
  $<$<BOOL:${QUORREL_WERROR}>:-Werror>)
