# Sanitizer builds apply to every target so that library and test code agree. Unless a build type
# is chosen, they build as "Sanitize": -O0, assertions on, no debug information. Unoptimised
# sanitized code compiles in about half the time of -O1 and our tests run only a little slower,
# so CI on two cores gains minutes; reports still name every function on the stack. Choose Debug
# for file and line numbers.
set(CMAKE_C_FLAGS_SANITIZE "-O0" CACHE STRING "C compiler flags of the Sanitize build type")
set(CMAKE_CXX_FLAGS_SANITIZE "-O0" CACHE STRING "C++ compiler flags of the Sanitize build type")

string(TOLOWER "${QUORREL_SANITIZE}" _quorrel_sanitize)
if(_quorrel_sanitize STREQUAL "address" OR _quorrel_sanitize STREQUAL "on")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # UndefinedBehaviorSanitizer checks the code below Qt that we ship, not the tests' own nor the
  # Qt side's (render, widgets, the app and the tools, which run on uninstrumented Qt): it adds
  # some 40% to compiling a test file. That code checks its memory accesses through calls rather
  # than inline code, which compiles a test file a fifth faster and runs a little slower. For the
  # libraries below Qt it saved only 3-4% (a core batch 57.9 against 59.9 CPU-seconds), not worth
  # slower code under test.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(QUORREL_SANITIZE_LIGHT_OPTIONS -fno-sanitize=undefined "SHELL:-mllvm -asan-instrumentation-with-call-threshold=0")
  else()
    set(QUORREL_SANITIZE_LIGHT_OPTIONS -fno-sanitize=undefined --param=asan-instrumentation-with-call-threshold=0)
  endif()
  # The app-model library leaves out the checks of each member access through a null or misaligned
  # pointer, which are most of what UBSan costs to compile (an app-model batch of 48 files, compiled
  # side by side: 70 CPU-seconds with every check, 51 with none, 56 without these two).
  # AddressSanitizer still stops on a null dereference; a misaligned one goes unseen there. The
  # platform and core keep every check.
  set(QUORREL_SANITIZE_APP_MODEL_OPTIONS -fno-sanitize=null,alignment)
  # What the leak checker may overlook in libraries we do not build (tests/lsan-suppressions.txt),
  # as test properties.
  set(QUORREL_SANITIZE_TEST_PROPERTIES
    ENVIRONMENT_MODIFICATION LSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/tests/lsan-suppressions.txt)
elseif(_quorrel_sanitize STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  set(QUORREL_THREAD_SANITIZER ON)
elseif(NOT _quorrel_sanitize STREQUAL "off")
  message(FATAL_ERROR "QUORREL_SANITIZE must be OFF, address or thread (got ${QUORREL_SANITIZE})")
endif()
# Clang names no sanitizer by g++'s macros, which our code and libstdc++ test to know what serves
# allocations; it also reports rapidjson's arithmetic on its null stack (cmake/sanitizer-ignorelist.txt).
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  if(_quorrel_sanitize STREQUAL "address" OR _quorrel_sanitize STREQUAL "on")
    add_compile_definitions(__SANITIZE_ADDRESS__=1)
    add_compile_options(-fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/cmake/sanitizer-ignorelist.txt)
  elseif(_quorrel_sanitize STREQUAL "thread")
    add_compile_definitions(__SANITIZE_THREAD__=1)
  endif()
endif()
# libstdc++ checks its own preconditions too (an index within a vector or span, front() of a
# non-empty container, ...), which the sanitizers cannot see inside a valid allocation.
if(NOT _quorrel_sanitize STREQUAL "off")
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()
