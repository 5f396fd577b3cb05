# addUnitTest(name SOURCES file... LIBS target... [LABELS label...])
# One GoogleTest executable with the shared warning set, registered test by test with ctest.
find_package(GTest QUIET)
function(addUnitTest name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} rootfind_options GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${arg_LABELS}")
endfunction()
