# orlenta-panel --script on every session script of tests/scripts, each on the panel folder
# named after it in tests/scripts/panels or on the sample one there, on both hosts (--host
# memory and --host qt), which must give the same dumps; and the exit status of a malformed
# script (2) and of a failed expectation (1).
set(scripts_dir ${PROJECT_SOURCE_DIR}/tests/scripts)
file(GLOB session_scripts CONFIGURE_DEPENDS ${scripts_dir}/*.txt)
foreach(script ${session_scripts})
  get_filename_component(name ${script} NAME_WE)
  set(panel ${scripts_dir}/panels/${name})
  if(NOT EXISTS ${panel})
    set(panel ${scripts_dir}/panels/sample)
  endif()
  add_test(NAME script.${name}
    COMMAND sh ${PROJECT_SOURCE_DIR}/src/script/tests/both_hosts.sh $<TARGET_FILE:orlenta-panel>
      ${script} ${panel})
endforeach()

set(script_tests ${PROJECT_SOURCE_DIR}/src/script/tests)
add_test(NAME script.status.malformed
  COMMAND sh ${script_tests}/expect_status.sh 2 "line 4: no key named Tab"
    $<TARGET_FILE:orlenta-panel> --script ${script_tests}/data/malformed.txt
    --panel ${scripts_dir}/panels/sample)
add_test(NAME script.status.failed_expectation
  COMMAND sh ${script_tests}/expect_status.sh 1 "line 5: expect state AktuelleStufe: expected 4, actual 3"
    $<TARGET_FILE:orlenta-panel> --script ${script_tests}/data/failed-expectation.txt
    --panel ${scripts_dir}/panels/sample)
