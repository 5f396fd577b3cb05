# What an installation and the Debian package hold beside the binary: the manual page and the
# changelog compressed as Debian wants them (gzip -9n: no name or time stamp), the licence as a
# machine-readable copyright file, and a -dbgsym package with the debug symbols.
include(GNUInstallDirs)

find_program(ROOTFIND_GZIP gzip REQUIRED)
set(rootfind_package_dir ${CMAKE_BINARY_DIR}/package)
function(rootfindCompressed source target)
  add_custom_command(OUTPUT ${rootfind_package_dir}/${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${rootfind_package_dir}
    COMMAND ${ROOTFIND_GZIP} -9n -c ${source} > ${rootfind_package_dir}/${target}
    DEPENDS ${source} VERBATIM)
endfunction()
rootfindCompressed(${PROJECT_SOURCE_DIR}/docs/rootfind.1 rootfind.1.gz)
rootfindCompressed(${PROJECT_SOURCE_DIR}/packaging/changelog changelog.gz)
add_custom_target(rootfind_package_files ALL DEPENDS ${rootfind_package_dir}/rootfind.1.gz ${rootfind_package_dir}/changelog.gz)

# The changelog's latest entry names the version being built.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog rootfind_latest LIMIT_COUNT 1)
if(NOT rootfind_latest MATCHES "^rootfind \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the latest entry is not version ${PROJECT_VERSION}: ${rootfind_latest}")
endif()

# The copyright file in Debian's machine-readable format, from LICENSE: the holder line and
# the licence text, each line indented by one blank and each empty line written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE rootfind_licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" rootfind_holder "${rootfind_licence}")
set(rootfind_holder "${CMAKE_MATCH_1}")
string(FIND "${rootfind_licence}" "Permission is hereby granted" rootfind_start)
string(SUBSTRING "${rootfind_licence}" ${rootfind_start} -1 rootfind_terms)
string(STRIP "${rootfind_terms}" rootfind_terms)
string(REPLACE "\n\n" "\n.\n" rootfind_terms "${rootfind_terms}")
string(REPLACE "\n" "\n " rootfind_terms "${rootfind_terms}")
file(WRITE ${rootfind_package_dir}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: rootfind

Files: *
Copyright: ${rootfind_holder}
License: Expat
 ${rootfind_terms}
")

install(FILES ${rootfind_package_dir}/rootfind.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${rootfind_package_dir}/copyright ${rootfind_package_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME rootfind)
set(CPACK_PACKAGE_CONTACT "rootfind developers <dev@rootfind.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The extended description, one paragraph (CPack indents it for the control file).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "rootfind solves quadratic equations a*x^2 + b*x + c = 0 on a full-screen
80 x 25 PC text screen, in blue on green, with the exact behaviour of a
classic DOS-era program: every text, row, column, colour, key, rounding and
error number. It asks for a, b and c with a line editor, shows the equation
and its two roots computed in single precision with x87 80-bit intermediate
values (on the processor's x87 unit, or a bit-exact software model on any
CPU), and reports faults as the program's numbered run-time errors. It runs
in any terminal and in batch with redirected input and output.")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Stripped binary; its debug symbols in rootfind-dbgsym, where the build type has them.
if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Debug)$")
  set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
else()
  set(CPACK_STRIP_FILES ON)
endif()
include(CPack)
