# Cross build to WebAssembly with Debian's emscripten: the software arithmetic only, the tests
# run under Node. emscripten's own platform file does the work; this one finds it and makes
# the tests runnable.
find_program(ROOTFIND_EM_CONFIG em-config)
if(NOT ROOTFIND_EM_CONFIG)
  message(FATAL_ERROR "emscripten not found: `make web` installs it (scripts/deps.sh web)")
endif()
execute_process(COMMAND ${ROOTFIND_EM_CONFIG} EMSCRIPTEN_ROOT
                OUTPUT_VARIABLE rootfind_emscripten_root OUTPUT_STRIP_TRAILING_WHITESPACE)
include(${rootfind_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)

# Node 20 has a fetch of its own that emscripten 3.1.6's loader mistakes for a browser's.
find_program(ROOTFIND_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ROOTFIND_NODE} --no-experimental-fetch CACHE STRING "" FORCE)

# The run time raises its errors as C++ exceptions; the library's C++20 gaps are filled.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -include ${CMAKE_CURRENT_LIST_DIR}/emscripten/LibcxxCompat.h")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
