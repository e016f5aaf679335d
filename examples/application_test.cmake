# Installs the build into a fresh prefix, builds examples/application (an application's own test
# suite, C++17 with QT_NO_KEYWORDS) against the installed package and runs it offscreen on
# copies of the installed sample panel folder.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/ReadOnlyBuildTree.cmake)
if(ORLENTA_BUILD_TREE_READ_ONLY)
  return()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

include(${CMAKE_CURRENT_LIST_DIR}/run_step.cmake)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run(${CMAKE_COMMAND} -S ${SUITE_DIR} -B ${WORK_DIR}/build -G Ninja
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_CXX_FLAGS=${CXX_FLAGS} -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DORLENTA_TREE=${TREE})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
    ORLENTA_SAMPLE_PANEL=${prefix}/share/orlenta/panel
    ${WORK_DIR}/build/orlenta-application-tests)
