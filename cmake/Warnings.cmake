# rootfind_options: the shared compile settings of every target of this project.
add_library(rootfind_options INTERFACE)
target_include_directories(rootfind_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_compile_options(rootfind_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
  -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough
  -Wcast-qual -Wformat=2 -Wundef)
if(ROOTFIND_WERROR)
  target_compile_options(rootfind_options INTERFACE -Werror)
endif()
if(ROOTFIND_X87)
  target_compile_definitions(rootfind_options INTERFACE ROOTFIND_X87=1)
endif()
if(ROOTFIND_SANITIZE)
  target_compile_options(rootfind_options INTERFACE -fsanitize=${ROOTFIND_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(rootfind_options INTERFACE -fsanitize=${ROOTFIND_SANITIZE})
endif()
if(ROOTFIND_FUZZERS)
  # Every library is instrumented for coverage and checked by the sanitizers; the fuzzer
  # targets add libFuzzer's own main.
  target_compile_options(rootfind_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(rootfind_options INTERFACE -fsanitize=address,undefined)
endif()
