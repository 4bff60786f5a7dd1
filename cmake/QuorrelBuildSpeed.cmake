# `quorrel_speed_up_build(<target> [PRECOMPILE <header>...])` makes a target compile its sources
# in unity batches: the sources of one folder together, at most `QUORREL_UNITY_BATCH_SIZE` at a
# time. Our compile time goes mostly into instantiating and optimising the same templates (the
# standard library, fmt, nlohmann-json, GoogleTest) once per source file; a batch does that once.
# Batches never span folders, so adding a file reshuffles only its own folder's batches (fewer
# rebuilds and compiler-cache misses) and its names can only clash with its neighbours'. A file
# that cannot share a batch sets SKIP_UNITY_BUILD_INCLUSION. -DCMAKE_UNITY_BUILD=OFF compiles every
# file alone, to check that each includes what it uses.
#
# PRECOMPILE names headers to parse once for the whole target; use it where that measures faster.
# With g++ 12, precompiling GoogleTest, fmt and nlohmann-json made the batched build some 10%
# slower: loading their 120 MB precompiled form costs about what parsing them does, and the time
# goes into instantiating and optimising, which precompiling does not save. Headers that take
# long to parse and instantiate little (Qt's) are the candidates.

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
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
    if(skip OR NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
    cmake_path(GET path PARENT_PATH folder)
    file(RELATIVE_PATH folder ${source_dir} ${folder})
    string(MAKE_C_IDENTIFIER "${target}_${folder}" folder_key)
    # Counts the files given to each folder so far; the batch is that count divided by the size.
    if(NOT DEFINED count_${folder_key})
      set(count_${folder_key} 0)
    endif()
    math(EXPR batch "${count_${folder_key}} / ${QUORREL_UNITY_BATCH_SIZE}")
    math(EXPR count_${folder_key} "${count_${folder_key}} + 1")
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${folder_key}_${batch})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
