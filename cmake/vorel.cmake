# Shared build settings: one interface target carries the language standard,
# warnings and floating-point switches for every layer.
add_library(vorel_options INTERFACE)
target_compile_features(vorel_options INTERFACE cxx_std_23)
set(CMAKE_CXX_EXTENSIONS OFF)
# Results must not depend on whether the compiler fuses multiply-adds.
target_compile_options(vorel_options INTERFACE
  -Wall -Wextra -Wpedantic -ffp-contract=off -fno-fast-math)
# libstdc++ 12's stable sorts and partitions call the library's own deprecated
# get_temporary_buffer, and clang reports that inside the library's header at
# every stable sort of ours. g++ keeps the warning for this code's own uses.
target_compile_options(vorel_options INTERFACE $<$<CXX_COMPILER_ID:Clang>:-Wno-deprecated-declarations>)
if(VOREL_WERROR)
  # GCC's maybe-uninitialized analysis reports false positives inside
  # std::variant at -O2; it stays a warning.
  target_compile_options(vorel_options INTERFACE -Werror $<$<CXX_COMPILER_ID:GNU>:-Wno-error=maybe-uninitialized>)
endif()
if(VOREL_SANITIZE)
  target_compile_options(vorel_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(vorel_options INTERFACE -fsanitize=address,undefined)
endif()

# vorel_layer(<name> [DEPS <targets>...] [EXCLUDE <subfolders>...]): one static
# library per layer made of every .cpp below the calling folder, less the
# subfolders that are layers of their own; the include root is src/.
function(vorel_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  foreach(folder IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
  endforeach()
  add_library(vorel_${name} STATIC ${sources})
  target_include_directories(vorel_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(vorel_${name} PUBLIC vorel_options ${ARG_DEPS})
  set_target_properties(vorel_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# Extra compile flags of the test executables alone. CI builds them at -O1:
# their sources are most of the code to compile, their run time is spent in
# the layers, and -O1 compiles them in about three quarters of the time -O2
# takes.
set(VOREL_TEST_CXX_FLAGS "" CACHE STRING "Extra compile flags of the C++ test executables")

# vorel_layer_tests(<layer> [DEPS <targets>...] [EXCLUDE <subfolders>...]): one
# GoogleTest executable per layer from tests/cpp/<layer>/**/*_test.cpp, less
# the subfolders of nested layers, registered with ctest. A layer in a nested
# folder (exchange/step) names its targets with underscores.
function(vorel_layer_tests layer)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*_test.cpp")
  foreach(folder IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${layer}/${folder}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "${layer}")
  add_executable(vorel_${name}_tests ${sources})
  target_include_directories(vorel_${name}_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(vorel_${name}_tests PRIVATE vorel_${name} ${ARG_DEPS} GTest::gtest_main)
  target_compile_options(vorel_${name}_tests PRIVATE ${VOREL_TEST_CXX_FLAGS})
  gtest_discover_tests(vorel_${name}_tests DISCOVERY_MODE PRE_TEST)
endfunction()
