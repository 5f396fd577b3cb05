# addUnitTest(name SOURCES file... LIBS target... [LABELS label...])
# One GoogleTest executable with the shared warning set, registered test by test with ctest.
find_package(GTest QUIET)
if(NOT GTest_FOUND)
  # A cross build finds no GoogleTest for its target: build Debian's googletest sources with it.
  set(ROOTFIND_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for builds without an installed GoogleTest")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  if(EMSCRIPTEN)
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)  # WebAssembly threads need more than Node gives
  endif()
  add_subdirectory(${ROOTFIND_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(lib gtest gtest_main gmock)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
endif()
include(GoogleTest)

function(addUnitTest name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} rootfind_options GTest::gtest GTest::gtest_main GTest::gmock)
  if(EMSCRIPTEN)
    # Under Node: the host's files as they are (transcripts, test vectors), the exit code kept.
    target_link_options(${name} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
  endif()
  # Under Wine the tests are listed when ctest starts, not while building: a build then needs no
  # Wine, and its first run (which makes Wine's prefix) is not raced by parallel link steps.
  set(discovery_mode POST_BUILD)
  if(CMAKE_CROSSCOMPILING AND WIN32)
    set(discovery_mode PRE_TEST)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE ${discovery_mode} PROPERTIES LABELS "${arg_LABELS}")
endfunction()
