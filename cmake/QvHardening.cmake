# The plain build (RelWithDebInfo, the one the Debian package is made from) compiles and links with
# the hardening flags that Debian's dpkg-buildflags gives on Debian 12, with bindnow as well:
# stack protector, format checks, _FORTIFY_SOURCE=2, relro and immediate binding (-z now), and the
# build folder left out of the debug paths. A sanitizer or fuzzing build keeps its own flags.
if(QV_SANITIZE STREQUAL "" AND NOT QV_FUZZ)
  set(qv_release $<CONFIG:RelWithDebInfo,Release>)
  add_compile_options(
    $<${qv_release}:-fstack-protector-strong>
    $<${qv_release}:-Wformat>
    $<${qv_release}:-Werror=format-security>
    $<${qv_release}:-Wdate-time>
    $<${qv_release}:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>)
  add_compile_definitions($<${qv_release}:_FORTIFY_SOURCE=2>)
  add_link_options($<${qv_release}:LINKER:-z,relro> $<${qv_release}:LINKER:-z,now>)
endif()
