# libmodbus, libsystemd and OpenSSL's libcrypto (the audit's SHA-256) as imported targets
# Orlenta::modbus, Orlenta::systemd and Orlenta::crypto, found by their header and library. Used by this tree and by the installed package's config alike, so
# that both link the same way; nothing is cached and no variable is left in the caller's scope
# but the one named by `found`.
#
#   orlenta_find_system_libs(found [GLOBAL])   found: TRUE when all were found

function(orlenta_find_system_lib target header library found)
  if(TARGET ${target})
    set(${found} TRUE PARENT_SCOPE)
    return()
  endif()
  unset(orlenta_include_dir)
  unset(orlenta_library_file)
  find_path(orlenta_include_dir ${header} NO_CACHE)
  find_library(orlenta_library_file ${library} NO_CACHE)
  if(NOT orlenta_include_dir OR NOT orlenta_library_file)
    set(${found} FALSE PARENT_SCOPE)
    return()
  endif()
  add_library(${target} UNKNOWN IMPORTED ${ARGN})
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION ${orlenta_library_file}
    INTERFACE_INCLUDE_DIRECTORIES ${orlenta_include_dir})
  set(${found} TRUE PARENT_SCOPE)
endfunction()

function(orlenta_find_system_libs found)
  orlenta_find_system_lib(Orlenta::modbus modbus/modbus.h modbus modbus_found ${ARGN})
  orlenta_find_system_lib(Orlenta::systemd systemd/sd-journal.h systemd systemd_found ${ARGN})
  orlenta_find_system_lib(Orlenta::crypto openssl/evp.h crypto crypto_found ${ARGN})
  if(modbus_found AND systemd_found AND crypto_found)
    set(${found} TRUE PARENT_SCOPE)
  else()
    set(${found} FALSE PARENT_SCOPE)
  endif()
endfunction()
