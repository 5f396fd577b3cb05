# The usual hardening of a released binary: stack protector, stack clash protection, fortified
# library calls and, on x86, control-flow protection (CET) for all the code (through
# rootfind_options), and for the executable a position-independent image with full RELRO and a
# non-executable stack (rootfind_hardening).
if(EMSCRIPTEN)
  # emscripten's C library has no stack-protector guard, and WebAssembly has neither a native
  # stack to clash with nor x86's control-flow protection: the browser build keeps the
  # fortified calls only.
  target_compile_options(rootfind_options INTERFACE $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
else()
  target_compile_options(rootfind_options INTERFACE -fstack-protector-strong -fPIE
    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  # Windows probes every large stack frame already (__chkstk); mingw-w64's gcc 12 also stops with
  # an internal error on -fstack-clash-protection in functions with SEH unwind data.
  if(NOT WIN32)
    target_compile_options(rootfind_options INTERFACE -fstack-clash-protection)
  endif()
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
    target_compile_options(rootfind_options INTERFACE -fcf-protection)
  endif()
endif()
add_library(rootfind_hardening INTERFACE)
if(WIN32)
  # The stack protector's guard and the checks' failure are the platform's own
  # (src/platform/windows/StackGuard): mingw-w64's libssp seeds its guard through the
  # CryptoAPI, whose libraries cost a Windows program more to load than all the rest of its
  # start. libssp still gives the fortified calls, which fail through ours. A PE image has no
  # RELRO or stack note: its counterparts are a relocatable image at a random 64-bit base and a
  # non-executable stack and heap (DEP).
  target_link_libraries(rootfind_options INTERFACE rootfind_stack_guard ssp)
  target_link_options(rootfind_hardening INTERFACE -Wl,--dynamicbase,--high-entropy-va,--nxcompat)
elseif(ROOTFIND_STATIC)
  # One self-contained binary (the C and C++ run times and libtinfo inside, no interpreter):
  # still position-independent where the C library has the start files for that (static PIE),
  # a fixed image where it has not.
  include(CheckLinkerFlag)
  check_linker_flag(CXX -static-pie rootfind_have_static_pie)
  if(rootfind_have_static_pie)
    target_link_options(rootfind_hardening INTERFACE -static-pie -Wl,-z,relro,-z,now -Wl,-z,noexecstack)
  else()
    message(STATUS "No static PIE with this toolchain: a static binary at a fixed address")
    target_link_options(rootfind_hardening INTERFACE -static -Wl,-z,relro,-z,now -Wl,-z,noexecstack)
  endif()
else()
  target_link_options(rootfind_hardening INTERFACE -pie -Wl,-z,relro,-z,now -Wl,-z,noexecstack)
endif()
