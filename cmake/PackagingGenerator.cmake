# Read by CPack for each generator. The Debian package strips its binary itself, its debug
# symbols going to the -dbgsym package; the RPM has the stripped binary alone.
if(CPACK_GENERATOR STREQUAL "RPM")
  set(CPACK_STRIP_FILES ON)
endif()
