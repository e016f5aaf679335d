# Builds the Debian packages from the build folder, looks at their contents and dependencies,
# unpacks the application into a temporary root and runs it from there: the check of the
# installed sample panel folder and a scripted session on it. Verifies the service unit where
# systemd-analyze is at hand. Removes its work folder when everything held.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/ReadOnlyBuildTree.cmake)
if(ORLENTA_BUILD_TREE_READ_ONLY)
  return()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${stdout}\n${stderr}")
  endif()
  set(${out} "${stdout}${stderr}" PARENT_SCOPE)
endfunction()

function(expect_in text what)
  foreach(item ${ARGN})
    string(FIND "${text}" "${item}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${what} lacks ${item}:\n${text}")
    endif()
  endforeach()
endfunction()

run(made cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR})
file(GLOB panel_deb ${WORK_DIR}/orlenta-panel_*.deb)
file(GLOB core_dev_deb ${WORK_DIR}/orlenta-core-dev_*.deb)
file(GLOB dev_deb ${WORK_DIR}/orlenta-dev_*.deb)
if(NOT panel_deb OR NOT core_dev_deb OR NOT dev_deb)
  message(FATAL_ERROR "cpack made no orlenta-panel, orlenta-core-dev and orlenta-dev packages:\n${made}")
endif()

function(expect_not_in text what)
  foreach(item ${ARGN})
    string(FIND "${text}" "${item}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${what} holds ${item}:\n${text}")
    endif()
  endforeach()
endfunction()

run(contents dpkg-deb --contents ${panel_deb})
expect_in("${contents}" "orlenta-panel contents"
  " ./usr/bin/orlenta-panel\n"
  " ./usr/share/orlenta/panel/Orlenta/Orlenta.ini\n"
  " ./usr/share/orlenta/panel/Parameter/Variables.txt\n"
  " ./usr/share/man/man1/orlenta-panel.1.gz\n"
  " ./usr/lib/systemd/system/orlenta-panel@.service\n"
  " ./usr/share/doc/orlenta-panel/copyright\n" " ./usr/share/doc/orlenta-panel/changelog.gz\n")
foreach(absent ".a\n" "/include/" "/cmake/")
  string(FIND "${contents}" "${absent}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "orlenta-panel holds what belongs to orlenta-dev (${absent}):\n${contents}")
  endif()
endforeach()
# The core's development files without Qt, in the architecture's library folder; the widget's
# beside them in a package of their own.
run(contents dpkg-deb --contents ${core_dev_deb})
expect_in("${contents}" "orlenta-core-dev contents"
  " ./usr/${LIBDIR}/liborlenta_runtime.a\n" " ./usr/include/orlenta/panel.h\n"
  " ./usr/${LIBDIR}/pkgconfig/orlenta-core.pc\n"
  " ./usr/${LIBDIR}/cmake/Orlenta/OrlentaConfig.cmake\n"
  " ./usr/share/doc/orlenta-core-dev/copyright\n")
expect_not_in("${contents}" "orlenta-core-dev" "panel_widget.h" "liborlenta_qt.a" "Widgets")
run(depends dpkg-deb --field ${core_dev_deb} Depends)
expect_not_in("${depends}" "orlenta-core-dev Depends" "qt")
run(contents dpkg-deb --contents ${dev_deb})
expect_in("${contents}" "orlenta-dev contents"
  " ./usr/${LIBDIR}/liborlenta_qt.a\n" " ./usr/include/orlenta/panel_widget.h\n"
  " ./usr/${LIBDIR}/cmake/Orlenta/OrlentaWidgetsTargets.cmake\n")
expect_not_in("${contents}" "orlenta-dev" "liborlenta_runtime.a" "panel.h\n")
run(depends dpkg-deb --field ${dev_deb} Depends)
expect_in("${depends}" "orlenta-dev Depends" "orlenta-core-dev (= " "qt6-base-dev")

# Debian's checker: no error and no warning on either package, and in an optimised build no
# hint of missing hardening either (a Debug build goes without it, see cmake/Hardening.cmake).
find_program(LINTIAN lintian)
if(LINTIAN)
  execute_process(COMMAND ${LINTIAN} --fail-on error,warning --display-info --tag-display-limit 0
      ${panel_deb} ${core_dev_deb} ${dev_deb}
    RESULT_VARIABLE rc OUTPUT_VARIABLE checked ERROR_VARIABLE stderr)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "lintian found errors or warnings (${rc}):\n${checked}${stderr}")
  endif()
  if(BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$" AND checked MATCHES "hardening-")
    message(FATAL_ERROR "lintian finds hardening missing:\n${checked}")
  endif()
else()
  message(STATUS "lintian not found: the packages were not checked by it")
endif()

# The maintainer scripts, executable (*): the prerm stops the running instances before an
# upgrade or a removal, the postinst starts them again (the boot test runs both).
run(control dpkg-deb --info ${panel_deb})
expect_in("${control}" "orlenta-panel control" "*  postinst " "*  prerm " "*  postrm ")

# The dependencies come from the libraries the application is linked with; the libraries
# only the benchmarks use are none of them.
run(depends dpkg-deb --field ${panel_deb} Depends)
expect_in("${depends}" "orlenta-panel Depends" "libc6" "libqt6widgets6" "libsystemd0" "adduser")
foreach(absent inih glib)
  string(FIND "${depends}" "${absent}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "orlenta-panel depends on ${absent}: ${depends}")
  endif()
endforeach()

set(root ${WORK_DIR}/root)
run(unpacked dpkg -x ${panel_deb} ${root})
set(panel ${root}/usr/bin/orlenta-panel)
run(checked ${panel} --check)
expect_in("${checked}" "--check of the installed sample" "${root}/usr/share/orlenta/panel: checks clean")
file(SHA256 ${root}/usr/share/orlenta/panel/Parameter/Variables.txt before)
run(session ${CMAKE_COMMAND} -E env TMPDIR=${WORK_DIR} QT_QPA_PLATFORM=offscreen
  ${panel} --script ${SESSION})
file(SHA256 ${root}/usr/share/orlenta/panel/Parameter/Variables.txt after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the scripted session changed the installed sample panel folder")
endif()

find_program(SYSTEMD_ANALYZE systemd-analyze)
if(SYSTEMD_ANALYZE)
  # The unit as installed, with the executable where it was unpacked; an instance name as
  # systemctl would give it.
  file(READ ${root}/usr/lib/systemd/system/orlenta-panel@.service unit)
  string(REPLACE "ExecStart=/usr/bin/" "ExecStart=${root}/usr/bin/" unit "${unit}")
  file(WRITE ${WORK_DIR}/units/orlenta-panel@machine7.service "${unit}")
  run(verified ${SYSTEMD_ANALYZE} verify --man=no ${WORK_DIR}/units/orlenta-panel@machine7.service)
  if(NOT verified STREQUAL "")
    message(FATAL_ERROR "systemd-analyze verify found:\n${verified}")
  endif()
else()
  message(STATUS "systemd-analyze not found: the unit was not verified")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
