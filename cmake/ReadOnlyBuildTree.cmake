# For the tests that install from the build tree or package it (cmake -P scripts given
# BUILD_DIR): ORLENTA_BUILD_TREE_READ_ONLY is true, and the reason said as "SKIPPED: ...",
# where the tree is not this user's to write, as in the suite's run as nobody on root's tree
# (scripts/test-unprivileged). The test's SKIP_REGULAR_EXPRESSION "SKIPPED:" makes it a skip.
execute_process(COMMAND test -w ${BUILD_DIR} RESULT_VARIABLE orlenta_not_writable)
set(ORLENTA_BUILD_TREE_READ_ONLY FALSE)
if(NOT orlenta_not_writable EQUAL 0)
  set(ORLENTA_BUILD_TREE_READ_ONLY TRUE)
  message("SKIPPED: the build tree ${BUILD_DIR} is not this user's to write, and installing or "
          "packaging from it writes there")
endif()
