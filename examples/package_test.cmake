# Installs the build into a fresh prefix and finds the package from a scratch project
# (package_probe): both components; the core alone without looking for Qt; and QUIET where
# libmodbus is missing, which must not fail, and finds nothing. No search leaves variables of
# its own behind but the package's results.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/ReadOnlyBuildTree.cmake)
if(ORLENTA_BUILD_TREE_READ_ONLY)
  return()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(probe name)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${PROBE_DIR} -B ${WORK_DIR}/${name} -G Ninja
                          -DCMAKE_CXX_COMPILER=${CXX_COMPILER} ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "probe ${name} failed (${rc}):\n${out}\n${err}")
  endif()
  string(REGEX MATCHALL "probe: [^\n]*" lines "${out}")
  string(JOIN "\n" found ${lines})
  message(STATUS "${name}:\n${found}")
  set(found "${found}" PARENT_SCOPE)
endfunction()

function(expect text pattern)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "expected '${pattern}' in:\n${text}")
  endif()
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed")
endif()

probe(widgets -DPROBE_PREFIX=${prefix} "-DPROBE_ARGS=2|REQUIRED|COMPONENTS|Widgets")
expect("${found}" "Orlenta_FOUND=(1|TRUE) Core=TRUE Widgets=TRUE")
expect("${found}" "target Orlenta::Widgets")
expect("${found}" "target Orlenta::orlenta_qt")
# Only the package's results and the dependencies' own (Qt's, zlib's) stay.
expect("${found}" "Orlenta_DIR")
if(found MATCHES "MODBUS|_orlenta|orlenta_include|orlenta_library")
  message(FATAL_ERROR "the search left variables of its own:\n${found}")
endif()

probe(core -DPROBE_PREFIX=${prefix} "-DPROBE_ARGS=2|REQUIRED|COMPONENTS|Core")
expect("${found}" "Orlenta_FOUND=(1|TRUE) Core=TRUE Widgets=FALSE")
expect("${found}" "target Orlenta::orlenta_shell")
if(found MATCHES "Orlenta::Widgets|Qt6")
  message(FATAL_ERROR "the core alone looked for Qt:\n${found}")
endif()

# Where libmodbus is missing: zlib stays visible through a prefix of its own, the system's
# header and library folders are ignored.
set(zlib_include ${ZLIB_HEADER_DIR})
set(zlib_library ${ZLIB_LIBRARY_FILE})
file(MAKE_DIRECTORY ${WORK_DIR}/zlib/include ${WORK_DIR}/zlib/lib)
file(CREATE_LINK ${zlib_include}/zlib.h ${WORK_DIR}/zlib/include/zlib.h SYMBOLIC)
file(CREATE_LINK ${zlib_include}/zconf.h ${WORK_DIR}/zlib/include/zconf.h SYMBOLIC)
get_filename_component(zlib_name ${zlib_library} NAME)
file(CREATE_LINK ${zlib_library} ${WORK_DIR}/zlib/lib/${zlib_name} SYMBOLIC)
get_filename_component(system_libs ${zlib_library} DIRECTORY)
set(ignored "${zlib_include}|${system_libs}|/usr/lib|/lib|/usr/local/include|/usr/local/lib")
foreach(args "QUIET" "2|QUIET|COMPONENTS|Widgets")
  probe(quiet "-DPROBE_PREFIX=${prefix}|${WORK_DIR}/zlib" "-DPROBE_IGNORE=${ignored}"
        "-DPROBE_ARGS=${args}")
  expect("${found}" "Orlenta_FOUND=(0|FALSE) Core=FALSE")
  if(found MATCHES "target|MODBUS")
    message(FATAL_ERROR "found without libmodbus:\n${found}")
  endif()
endforeach()

# The core without CMake and without Qt: a C++17 program built with the flags of
# orlenta-core.pc, run on a copy of the sample.
find_program(pkg_config pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
execute_process(COMMAND ${pkg_config} --cflags --libs orlenta-core
                RESULT_VARIABLE rc OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config knows no orlenta-core")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(extra UNIX_COMMAND "${CXX_FLAGS}")
execute_process(COMMAND ${CXX_COMPILER} -std=c++17 ${extra} ${PROBE_DIR}/core_probe.cpp ${flags}
                        -o ${WORK_DIR}/core-probe
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the core does not build with pkg-config's flags (${flags}):\n${err}")
endif()
file(COPY ${prefix}/share/orlenta/panel DESTINATION ${WORK_DIR})
execute_process(COMMAND ${WORK_DIR}/core-probe ${WORK_DIR}/panel
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "level 2\n")
  message(FATAL_ERROR "core-probe (${rc}):\n${out}\n${err}")
endif()

# The headless administration from the installed package: examples/administer, on the core
# alone (C++17, no Qt), prints the levels, saves a change with its operator, and is refused a
# password the display configuration's policy refuses.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${PROBE_DIR}/../administer -B ${WORK_DIR}/administer
                        -G Ninja -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
                        -DCMAKE_CXX_FLAGS=${CXX_FLAGS}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/administer
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
endif()
if(NOT rc EQUAL 0 OR out MATCHES "Qt6")
  message(FATAL_ERROR "orlenta-administer does not build on the core (${rc}):\n${out}\n${err}")
endif()
set(administer ${WORK_DIR}/administer/orlenta-administer)
function(administer expected_rc input)
  file(WRITE ${WORK_DIR}/changes "${input}")
  execute_process(COMMAND ${administer} ${ARGN} INPUT_FILE ${WORK_DIR}/changes
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expected_rc)
    message(FATAL_ERROR "orlenta-administer ${ARGN} gave ${rc}, not ${expected_rc}:\n${out}\n${err}")
  endif()
  set(out "${out}${err}" PARENT_SCOPE)
endfunction()
administer(0 "" ${WORK_DIR}/panel)
expect("${out}" "level 2: password set, keyboard on, key1 on, key2 off, key3 off\n")
administer(0 "2.password=geheim7\n2.key2=true\n" ${WORK_DIR}/panel provisioning)
expect("${out}" "save saved\n")
expect("${out}" "level 2: password set, keyboard on, key1 on, key2 on, key3 off\n")
if(out MATCHES "geheim7")
  message(FATAL_ERROR "a password in the output:\n${out}")
endif()
file(READ ${WORK_DIR}/panel/Parameter/Program.ini ini)
# (file(READ) gives the file's CR LF as LF.)
expect("${ini}" "\\[Password2\\]\nWord=geheim7\n")
file(READ ${WORK_DIR}/panel/Log/Audit.log audit)
expect("${audit}" "parameter<.pass_2>\tchanged\toperator=provisioning\t")
file(APPEND ${WORK_DIR}/panel/Orlenta/Orlenta.ini "[Passwords]\r\nMinLength=8\r\n")
administer(1 "3.password=kurz\n" ${WORK_DIR}/panel provisioning)
expect("${out}" "Level 3: ")
file(READ ${WORK_DIR}/panel/Parameter/Program.ini ini)
if(ini MATCHES "kurz")
  message(FATAL_ERROR "a refused password was saved:\n${ini}")
endif()
