# rootfind_hardening: the usual hardening of a released binary (stack protector, fortify,
# position-independent executable, full RELRO, non-executable stack).
add_library(rootfind_hardening INTERFACE)
target_compile_options(rootfind_hardening INTERFACE -fstack-protector-strong -fPIE
  $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
target_link_options(rootfind_hardening INTERFACE -pie -Wl,-z,relro,-z,now -Wl,-z,noexecstack)
