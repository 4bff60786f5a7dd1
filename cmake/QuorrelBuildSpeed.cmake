# `quorrel_speed_up_build(<target> [NUMBERED_IN <source>...] [PRECOMPILE <header>...])` makes a
# target compile its sources in unity batches of at most `QUORREL_UNITY_BATCH_SIZE` files, in the
# order the target lists them (a folder's files stay together). Our compile time goes mostly into
# parsing, instantiating and optimising the same templates (the standard library, fmt,
# nlohmann-json, GoogleTest and our own headers) once per compiled file; a batch does that once.
# Batches span folders: most of our folders hold a few files, and batching by folder compiled three
# times as many files, which cost a quarter more CPU time (the sanitizer builds of the platform and
# core tests: 1,137 against 846 CPU-seconds).
# So names at file scope in anonymous namespaces must differ across a batch. A file that cannot
# share a batch sets SKIP_UNITY_BUILD_INCLUSION. -DCMAKE_UNITY_BUILD=OFF compiles every file alone,
# to check that each includes what it uses.
# A target built from part of a longer list (the ThreadSanitizer build leaves the single-threaded
# test files out) numbers its batches in that whole list (NUMBERED_IN), so each of its batches is
# part of one the other builds compile: a batch that compiles in one build compiles in all.
# Batches of 32 cost about a fifth less than batches of 16: two batches of 16 compiled as one took
# 22% less CPU time for the app's tests (-Og: 80 against 102 CPU-seconds) and for the core's tests
# (43 against 55); a header set the files share, some 11 to 18 CPU-seconds of parsing per batch,
# is parsed half as often. A batch of 32 takes some 1.1 to 1.6 GB to compile (1.9 GB at most
# under AddressSanitizer). Larger batches save less and come near the 2.5 GB that lets two
# compiles share a 2-core machine with 7 GB: two batches compiled as one took 15-18% less CPU time
# (the app-model library at -O1: 98.5 against 115.4 CPU-seconds, 1.7 GB; under AddressSanitizer:
# 151.6 against 179.5, 2.4 GB), 48 files 13% less (1.7 GB). So batches hold 48; files that meet
# new neighbours when batches grow need their file-local names made distinct first.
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
# per target. Nor did our own heaviest header, Quorrel/viewer/model/ViewerViewModel.h, with
# GoogleTest and the Qt Widgets headers, for a batch of widget tests: 80 CPU-seconds against 77
# without, and 50 more to build the 460 MB precompiled form.

set(QUORREL_UNITY_BATCH_SIZE 48)

function(quorrel_speed_up_build target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "NUMBERED_IN;PRECOMPILE")
  if(arg_PRECOMPILE)
    target_precompile_headers(${target} PRIVATE ${arg_PRECOMPILE})
  endif()

  if(DEFINED CMAKE_UNITY_BUILD AND NOT CMAKE_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(numbered ${sources})
  if(arg_NUMBERED_IN)
    set(numbered ${arg_NUMBERED_IN})
  endif()
  set(count 0)
  foreach(source IN LISTS numbered)
    get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
    if(skip OR NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    math(EXPR batch "${count} / ${QUORREL_UNITY_BATCH_SIZE}")
    math(EXPR count "${count} + 1")
    if(source IN_LIST sources)
      set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${target}_${batch})
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
