# What Windows shows of rootfind.exe, and what its release holds beside it; included by the top
# CMakeLists.txt for a Windows build of the program.
#
# The resources (src/platform/windows/resources/): the icon, drawn at build time from the PC
# font and the program's palette; the version and names; the application manifest. windres
# compiles them as an object library of their own, which takes none of the compiler's options.
#
# The release (packaging/windows/, `make windows-package`): README.txt with CR LF line ends, and
# windows-release.json, what release.py and check_release.py take the version, the names and
# the download address from.
enable_language(RC)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ROOTFIND_ICON_FONT /usr/share/consolefonts/FullGreek-VGA16.psf.gz CACHE FILEPATH
    "The PSF1 8 x 16 console font the icon's glyphs are taken from (console-setup-linux)")
set(ROOTFIND_RELEASE_URL "https://rootfind.invalid/releases/download/v@PROJECT_VERSION@" CACHE STRING
    "The address of the folder the Windows zip is published in (@PROJECT_VERSION@ is the version); the default is a placeholder")

set(rootfind_resources ${PROJECT_SOURCE_DIR}/src/platform/windows/resources)
set(rootfind_icon ${CMAKE_CURRENT_BINARY_DIR}/rootfind.ico)
set(rootfind_manifest ${rootfind_resources}/rootfind.manifest)
add_custom_command(OUTPUT ${rootfind_icon}
  COMMAND Python3::Interpreter ${rootfind_resources}/makeicon.py ${ROOTFIND_ICON_FONT}
          ${PROJECT_SOURCE_DIR}/src/platform/Palette.h ${rootfind_icon}
  DEPENDS ${rootfind_resources}/makeicon.py ${ROOTFIND_ICON_FONT} ${PROJECT_SOURCE_DIR}/src/platform/Palette.h
  COMMENT "The icon: the PC font's glyphs in the program's colours" VERBATIM)

# The holder line of LICENSE ("Copyright (c) 2026 the rootfind authors") names the authors.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE rootfind_holder REGEX "^Copyright \\(c\\) " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) [0-9, -]+ " "" rootfind_authors "${rootfind_holder}")
set(rootfind_copyright "${rootfind_holder}. MIT License")
configure_file(${rootfind_resources}/rootfind.rc.in ${CMAKE_CURRENT_BINARY_DIR}/rootfind.rc @ONLY)
add_library(rootfind_resources OBJECT ${CMAKE_CURRENT_BINARY_DIR}/rootfind.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/rootfind.rc PROPERTIES
  OBJECT_DEPENDS "${rootfind_icon};${rootfind_manifest}")
target_sources(rootfind PRIVATE $<TARGET_OBJECTS:rootfind_resources>)

# The release's files. Faults are reported to the Debian package's contact.
string(CONFIGURE "${ROOTFIND_RELEASE_URL}" rootfind_release_folder @ONLY)
set(rootfind_zip rootfind-${PROJECT_VERSION}-windows-x86_64.zip)
if(NOT CPACK_PACKAGE_CONTACT)
  message(FATAL_ERROR "WindowsRelease: no CPACK_PACKAGE_CONTACT to name where faults are reported")
endif()
set(rootfind_contact "${CPACK_PACKAGE_CONTACT}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${CMAKE_CURRENT_BINARY_DIR}/README.txt
  @ONLY NEWLINE_STYLE CRLF)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/windows-release.json "{
  \"version\": \"${PROJECT_VERSION}\",
  \"description\": \"${PROJECT_DESCRIPTION}\",
  \"authors\": \"${rootfind_authors}\",
  \"copyright\": \"${rootfind_copyright}\",
  \"zip\": \"${rootfind_zip}\",
  \"url\": \"${rootfind_release_folder}/${rootfind_zip}\"
}
")
