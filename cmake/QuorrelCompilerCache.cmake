# Compiles through ccache when it is installed, keyed on paths relative to the checkout: a fresh
# clone (CI's) hits what any other checkout on this machine compiled before.

# Objects name their sources relative to the checkout, in __FILE__ (which unity batches, including
# their sources by absolute path, would spell out) and in debug information: the same source
# gives the same object wherever it is checked out.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)

find_program(QUORREL_CCACHE ccache)
if(QUORREL_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # base_dir turns the checkout's absolute paths on the command line into relative ones. The
  # sloppiness is what ccache needs to cache compiles that use a precompiled header (PRECOMPILE in
  # QuorrelBuildSpeed.cmake): it cannot see the macros and time stamps one uses, and would not
  # trust one built moments before.
  set(CMAKE_CXX_COMPILER_LAUNCHER
    ${CMAKE_COMMAND} -E env
    CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${QUORREL_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
