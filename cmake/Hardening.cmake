# The hardening Debian builds its packages with, in every optimised build of this tree: fortified
# functions, the stack protector, read-only relocations bound at start (relro, bind-now) and a
# position-independent executable. The flags come from dpkg-buildflags (hardening=+all) where it
# is installed, else they are the ones it gives on Debian 12. Debug builds go without: the
# fortified functions need optimisation, and the sanitizers check more than they do.
set(ORLENTA_HARDENING_COMPILE
  -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection -fcf-protection
  -Wformat -Werror=format-security)
set(ORLENTA_HARDENING_LINK -Wl,-z,relro -Wl,-z,now)
find_program(ORLENTA_DPKG_BUILDFLAGS dpkg-buildflags)
if(ORLENTA_DPKG_BUILDFLAGS)
  # Only the hardening flags: the optimisation and the debug information stay the build type's.
  function(orlenta_buildflags kind pattern out)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
        ${ORLENTA_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags INCLUDE REGEX "${pattern}")
    set(${out} ${${out}} ${flags} PARENT_SCOPE)
  endfunction()
  set(ORLENTA_HARDENING_COMPILE)
  set(ORLENTA_HARDENING_LINK)
  orlenta_buildflags(CPPFLAGS "^-D_FORTIFY_SOURCE" ORLENTA_HARDENING_COMPILE)
  orlenta_buildflags(CXXFLAGS "^-(fstack-|fcf-protection|Wformat|Werror=format)" ORLENTA_HARDENING_COMPILE)
  orlenta_buildflags(LDFLAGS "^-Wl,-z," ORLENTA_HARDENING_LINK)
endif()
set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
target_compile_options(orlenta_build_options INTERFACE "$<${optimised}:${ORLENTA_HARDENING_COMPILE}>")
target_link_options(orlenta_build_options INTERFACE "$<${optimised}:${ORLENTA_HARDENING_LINK}>")
unset(optimised)

include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
