# Cross build for IBM Z (s390x, big-endian) with Debian's cross compiler; tests run under
# qemu's user mode. The C and C++ libraries are the cross compiler's own; the libraries the
# tests link come unpacked from the target's Debian packages into ROOTFIND_TARGET_ROOT
# (scripts/sysroot.sh), since they cannot be installed beside the host's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE s390x-linux-gnu)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ROOTFIND_TARGET_ROOT)
if(NOT ROOTFIND_TARGET_ROOT)
  message(FATAL_ERROR "ROOTFIND_TARGET_ROOT: the folder of the target's libraries (scripts/sysroot.sh s390x DIR)")
endif()
set(rootfind_target_libs ${ROOTFIND_TARGET_ROOT}/usr/lib/s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu ${ROOTFIND_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# After the compiler's own folders, so that nothing there can shadow the C library's headers.
set(CMAKE_CXX_FLAGS_INIT "-idirafter ${ROOTFIND_TARGET_ROOT}/usr/include/s390x-linux-gnu -idirafter ${ROOTFIND_TARGET_ROOT}/usr/include")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,${rootfind_target_libs}")
set(ENV{PKG_CONFIG_LIBDIR} ${rootfind_target_libs}/pkgconfig:${ROOTFIND_TARGET_ROOT}/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${ROOTFIND_TARGET_ROOT})
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/s390x-linux-gnu -E LD_LIBRARY_PATH=${rootfind_target_libs})
