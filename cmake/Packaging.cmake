# What an installation and the packages hold beside the binary: the manual page and the
# changelog, the licence as a machine-readable copyright file; the Debian package (with a
# -dbgsym package of the debug symbols) and the RPM.
include(GNUInstallDirs)
set(rootfind_maintainer "rootfind developers <dev@rootfind.invalid>")
set(rootfind_package_dir ${CMAKE_BINARY_DIR}/package)

# No path of the machine that built it in any file made: the source tree is "." in the debug
# information, in the build-id it hashes and in every __FILE__ (a build tree outside it "./build").
target_compile_options(rootfind_options INTERFACE -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
file(RELATIVE_PATH rootfind_build_dir ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR})
if(rootfind_build_dir MATCHES "^\\.\\./")
  target_compile_options(rootfind_options INTERFACE -ffile-prefix-map=${CMAKE_BINARY_DIR}=./build)
endif()

# The Debian and RPM changelogs from NEWS (cmake/News.cmake), whose latest release must be the
# version being built, as must the manual page's title line.
include(News)
set(rootfind_news ${PROJECT_SOURCE_DIR}/NEWS)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${rootfind_news})
rootfindReadNews(${rootfind_news} ${PROJECT_VERSION} "${rootfind_maintainer}")
file(STRINGS ${PROJECT_SOURCE_DIR}/docs/rootfind.1 rootfind_title REGEX "^\\.TH ")
if(NOT rootfind_title MATCHES "\"rootfind ${PROJECT_VERSION}\"")
  message(FATAL_ERROR "docs/rootfind.1: the title line does not name version ${PROJECT_VERSION}: ${rootfind_title}")
endif()
file(WRITE ${rootfind_package_dir}/changelog "${rootfind_debian_changelog}")
file(WRITE ${rootfind_package_dir}/rpm-changelog "${rootfind_rpm_changelog}")
# What the packaging scripts read: the version and date of the release, and the date as
# SOURCE_DATE_EPOCH.
file(WRITE ${rootfind_package_dir}/release
  "version=${PROJECT_VERSION}\ndate=${rootfind_release_date}\nsource_date_epoch=${rootfind_release_epoch}\n")

# The manual page and the changelog compressed as Debian wants them (gzip -9n: no name or time
# stamp in the header).
find_program(ROOTFIND_GZIP gzip REQUIRED)
function(rootfindCompressed source target)
  add_custom_command(OUTPUT ${rootfind_package_dir}/${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${rootfind_package_dir}
    COMMAND ${ROOTFIND_GZIP} -9n -c ${source} > ${rootfind_package_dir}/${target}
    DEPENDS ${source} VERBATIM)
endfunction()
rootfindCompressed(${PROJECT_SOURCE_DIR}/docs/rootfind.1 rootfind.1.gz)
rootfindCompressed(${rootfind_package_dir}/changelog changelog.gz)
add_custom_target(rootfind_package_files ALL DEPENDS ${rootfind_package_dir}/rootfind.1.gz ${rootfind_package_dir}/changelog.gz)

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
set(CPACK_PACKAGE_CONTACT "${rootfind_maintainer}")
set(CPACK_PACKAGE_VENDOR "the rootfind authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The extended description, one paragraph (CPack indents it for the control file).
set(rootfind_description "rootfind solves quadratic equations a*x^2 + b*x + c = 0 on a full-screen
80 x 25 PC text screen, in blue on green, with the exact behaviour of a
classic DOS-era program: every text, row, column, colour, key, rounding and
error number. It asks for a, b and c with a line editor, shows the equation
and its two roots computed in single precision with x87 80-bit intermediate
values (on the processor's x87 unit, or a bit-exact software model on any
CPU), and reports faults as the program's numbered run-time errors. It runs
in any terminal and in batch with redirected input and output.")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${rootfind_description}")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Stripped binary; its debug symbols in rootfind-dbgsym, where the build type has them.
if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Debug)$")
  set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
else()
  set(CPACK_STRIP_FILES ON)
endif()

# The RPM: the same files at the same paths, its binary stripped (cmake/PackagingGenerator.cmake,
# which CPack reads for the RPM alone), its requirements found by rpm from the binary's
# libraries, the changelog from NEWS. The folders of the file system are not its own.
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Applications/Engineering")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${rootfind_description}")
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_AUTOREQPROV ON)
set(CPACK_RPM_CHANGELOG_FILE ${rootfind_package_dir}/rpm-changelog)
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/man /usr/share/man/man1)
set(CPACK_RPM_USER_FILELIST "%license /usr/share/doc/rootfind/copyright")
set(CPACK_PACKAGE_RELOCATABLE OFF)
# No build host or build time of this machine in the header: the host is named as in every
# build, the time is SOURCE_DATE_EPOCH, and no file is dated later than it. No /usr/lib/.build-id
# links beside the binary: the .deb has none, and the debug symbols are Debian's package.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${rootfind_maintainer}
%define _build_id_links none
%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackagingGenerator.cmake)
include(CPack)
