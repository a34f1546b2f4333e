# Project-wide compile settings and the helpers every folder uses to declare its targets.

# GCC 12 reports -Wrestrict falsely on inlined std::string concatenation at -O3.
set(VELLMORA_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND VELLMORA_WARNINGS -Wno-restrict)
endif()
# With the sanitizers GCC 12 reports -Wmaybe-uninitialized falsely inside <regex> (the
# std::function members of its automaton states); its instrumentation defeats the analysis the
# warning relies on, so the sanitized build goes without that one warning.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND VELLMORA_SANITIZE)
  list(APPEND VELLMORA_WARNINGS -Wno-maybe-uninitialized)
endif()
if(VELLMORA_WERROR)
  list(APPEND VELLMORA_WARNINGS -Werror)
endif()

# Our own libraries are static archives linked into each program; of the system's shared libraries a
# program records only those it calls.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_link_options(LINKER:--as-needed)
endif()

if(VELLMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build instruments every library for coverage, so libFuzzer sees the edges of the reader
# code the targets call and not only those of the targets; the targets themselves link the fuzzer
# with -fsanitize=fuzzer.
if(VELLMORA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()

# vellmora_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A static library whose public include root is the repository root, so headers are included
# by their path: #include "platform/core/GameObject.h".
function(vellmora_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE ${VELLMORA_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# vellmora_executable(NAME SOURCES ... [DEPS ...])
function(vellmora_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE ${VELLMORA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# vellmora_test(NAME SOURCES ... [DEPS ...] [LABELS ...])
# One GoogleTest executable; every test case becomes a CTest test.
function(vellmora_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE ${VELLMORA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VELLMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VELLMORA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# vellmora_benchmark(NAME SOURCES ... [DEPS ...])
function(vellmora_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE ${VELLMORA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE
    VELLMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VELLMORA_BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()
