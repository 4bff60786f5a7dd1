# `quorrel_speed_up_build(<target> [PRECOMPILE <header>...])` makes a target compile its sources
# in unity batches of at most `QUORREL_UNITY_BATCH_SIZE` files, in the order the target lists them
# (a folder's files stay together). Our compile time goes mostly into parsing, instantiating and
# optimising the same templates (the standard library, fmt, nlohmann-json, GoogleTest) once per
# compiled file; a batch does that once. Batches span folders: most of our folders hold a few
# files, and batching by folder compiled three times as many files, which cost a quarter more CPU
# time (the sanitizer builds of the platform and core tests: 1,137 against 846 CPU-seconds).
# So names at file scope in anonymous namespaces must differ across a whole target. A file that
# cannot share a batch sets SKIP_UNITY_BUILD_INCLUSION. -DCMAKE_UNITY_BUILD=OFF compiles every
# file alone, to check that each includes what it uses.
# Batches of 32 were not cheaper than 16: two core library batches took 7% less CPU time as one,
# two core test batches 9% more.
#
# PRECOMPILE names headers to parse once for the whole target; use it where that measures faster.
# With g++ 12, precompiling GoogleTest, fmt and nlohmann-json made the batched build some 10%
# slower: loading their 120 MB precompiled form costs about what parsing them does, and the time
# goes into instantiating and optimising, which precompiling does not save. The standard library,
# fmt and nlohmann-json alone, precompiled for the core library at -O1, saved nothing either (five
# batches: 118 CPU-seconds against 115 without; loading the 130 MB form adds as much system time
# as it saves in parsing), and made g++ 12 warn falsely of std::string::resize
# (-Wstringop-overflow) where a batch without them does not; a test batch took no less time with
# them either. Qt's headers did not pay either: the Widgets headers the UI library includes take
# about 7 CPU-seconds to parse, but a UI batch compiled with them precompiled took no less time
# (48 s against 36 s on a loaded machine), and building the precompiled header costs some 19 s
# per target.

set(QUORREL_UNITY_BATCH_SIZE 16 CACHE STRING "Most source files compiled together in one unity batch")

function(quorrel_speed_up_build target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PRECOMPILE")
  if(arg_PRECOMPILE)
    target_precompile_headers(${target} PRIVATE ${arg_PRECOMPILE})
  endif()

  if(DEFINED CMAKE_UNITY_BUILD AND NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(count 0)
  foreach(source IN LISTS sources)
    get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
    if(skip OR NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    math(EXPR batch "${count} / ${QUORREL_UNITY_BATCH_SIZE}")
    math(EXPR count "${count} + 1")
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${target}_${batch})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
