# The usual hardening of a released binary: stack protector and fortified library calls for all
# the code (through rootfind_options), and for the executable a position-independent image with
# full RELRO and a non-executable stack (rootfind_hardening).
# emscripten's C library has no stack-protector guard, and WebAssembly is loaded by no ELF
# loader: the browser build keeps the fortified calls only.
if(NOT EMSCRIPTEN)
  target_compile_options(rootfind_options INTERFACE -fstack-protector-strong -fPIE)
endif()
target_compile_options(rootfind_options INTERFACE $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
add_library(rootfind_hardening INTERFACE)
target_link_options(rootfind_hardening INTERFACE -pie -Wl,-z,relro,-z,now -Wl,-z,noexecstack)
