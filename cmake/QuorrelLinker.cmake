# Links with mold when it is installed: it links a test program in a quarter of the time GNU ld
# takes, which adds up over the programs of three CI builds.
find_program(QUORREL_MOLD mold)
# A Release build links with lld when it is installed instead, to place the functions a scan runs
# together, in the order of cmake/scan-code-order.txt (bench/order-scan-code makes it), which mold
# 1.10 cannot: a process maps its program's code 64 KB at a time as it first runs it, and the
# scan's code spread over the program grew bench/scan_benchmark's resident code by 1.2 MB during
# the scan, placed together by 0.3 MB (0.8 bytes per entry of the finished tree). lld takes about
# twice mold's time to link (the app 1.3-1.6 s against 0.5-0.6 s). To be placed, each function
# needs a section of its own. A name on the list that a program lacks is skipped, and a function
# the list misses stays where it was.
find_program(QUORREL_LLD ld.lld)
set(QUORREL_CODE_ORDER "")
if(QUORREL_LLD AND CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT QUORREL_SANITIZE)
  set(QUORREL_CODE_ORDER "${CMAKE_CURRENT_LIST_DIR}/scan-code-order.txt")
  add_compile_options(-ffunction-sections)
  add_link_options(-fuse-ld=lld "LINKER:--symbol-ordering-file=${QUORREL_CODE_ORDER}" LINKER:--no-warn-symbol-ordering)
elseif(QUORREL_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# The linker reads the ordering list, but the build does not know it: every program of `directory`
# and its subdirectories is linked again when the list changes.
function(quorrel_relink_on_code_order_change directory)
  if(NOT QUORREL_CODE_ORDER)
    return()
  endif()
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${QUORREL_CODE_ORDER}")
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    quorrel_relink_on_code_order_change("${subdirectory}")
  endforeach()
endfunction()
