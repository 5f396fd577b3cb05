# The usual hardening of a released binary: stack protector, stack clash protection, fortified
# library calls and, on x86, control-flow protection (CET) for all the code (through
# rootfind_options), and for the executable a position-independent image with full RELRO and a
# non-executable stack (rootfind_hardening).
target_compile_options(rootfind_options INTERFACE -fstack-protector-strong -fstack-clash-protection -fPIE
  $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
  target_compile_options(rootfind_options INTERFACE -fcf-protection)
endif()
add_library(rootfind_hardening INTERFACE)
target_link_options(rootfind_hardening INTERFACE -pie -Wl,-z,relro,-z,now -Wl,-z,noexecstack)
