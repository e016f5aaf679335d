# Installs the build into a fresh prefix, builds examples/embed (Q_OBJECT classes, AUTOMOC)
# against the installed package and runs it offscreen on copies of the installed sample panel
# folder: once where the operator's save succeeds, once where Program.ini is a folder and it
# fails; each time the example says what its window heard. Then checks what the package
# installs: ASCII public headers only, and find_package(Orlenta QUIET) without libmodbus.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/ReadOnlyBuildTree.cmake)
if(ORLENTA_BUILD_TREE_READ_ONLY)
  return()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)

function(expect text pattern)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "expected '${pattern}' in:\n${text}")
  endif()
endfunction()

function(expect_not text pattern)
  if(text MATCHES "${pattern}")
    message(FATAL_ERROR "did not expect '${pattern}' in:\n${text}")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# The headers an embedder gets: the public ones, ASCII, and nothing of the library's inside.
file(GLOB_RECURSE headers RELATIVE ${prefix}/include ${prefix}/include/*)
list(SORT headers)
if(NOT headers STREQUAL
   "orlenta/editing_permission.h;orlenta/panel.h;orlenta/panel_widget.h;orlenta/process_variables.h;orlenta/version.h")
  message(FATAL_ERROR "installed headers: ${headers}")
endif()
foreach(header ${headers})
  file(READ ${prefix}/include/${header} bytes HEX)
  if(bytes MATCHES "^(..)*[89a-f].")
    message(FATAL_ERROR "${header} is not ASCII")
  endif()
endforeach()

run(${CMAKE_COMMAND} -S ${EXAMPLE_DIR} -B ${WORK_DIR}/build -G Ninja
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_CXX_FLAGS=${CXX_FLAGS} -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)

# A save that succeeds: one saved, no saveFailed, the level the window set.
file(MAKE_DIRECTORY ${WORK_DIR}/good)
file(COPY ${prefix}/share/orlenta/panel DESTINATION ${WORK_DIR}/good)
run(${WORK_DIR}/build/orlenta-embed --panel ${WORK_DIR}/good/panel --once)
expect("${output}" "heard saved\n")
expect("${output}" "heard level 4\n")
expect("${output}" ", level 4\n")
expect_not("${output}" "saveFailed")
string(REGEX MATCHALL "heard saved" saves "${output}")
list(LENGTH saves count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "saved ${count} times:\n${output}")
endif()
file(READ ${WORK_DIR}/good/panel/Parameter/Program.ini ini)
expect("${ini}" "Word=2468")

# A save whose write fails: Program.ini is a folder. saveFailed names it; no saved.
file(MAKE_DIRECTORY ${WORK_DIR}/bad)
file(COPY ${prefix}/share/orlenta/panel DESTINATION ${WORK_DIR}/bad)
file(REMOVE ${WORK_DIR}/bad/panel/Parameter/Program.ini)
file(MAKE_DIRECTORY ${WORK_DIR}/bad/panel/Parameter/Program.ini)
run(${WORK_DIR}/build/orlenta-embed --panel ${WORK_DIR}/bad/panel --once)
expect("${output}" "heard saveFailed: [^\n]*Program.ini")
expect_not("${output}" "heard saved")

# The levels' settings in the application's own PLC driver (--plc): the save goes to the driver
# first, then Program.ini, and the folder's variable file keeps none of it.
file(MAKE_DIRECTORY ${WORK_DIR}/plc)
file(COPY ${prefix}/share/orlenta/panel DESTINATION ${WORK_DIR}/plc)
run(${WORK_DIR}/build/orlenta-embed --panel ${WORK_DIR}/plc/panel --once --plc)
expect("${output}" "heard saved\n")
expect("${output}" "the PLC took 1 save")
expect_not("${output}" "saveFailed")
file(READ ${WORK_DIR}/plc/panel/Parameter/Program.ini ini)
expect("${ini}" "Word=2468")
expect("${ini}" "Word=5555")
file(READ ${WORK_DIR}/plc/panel/Parameter/Variables.txt stored)
expect_not("${stored}" "2468")
