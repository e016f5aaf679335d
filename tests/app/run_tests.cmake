# orlenta-panel as a panel builder starts it: without a display it says what to do and ends
# with status 2; a screenshot has the size of the resolution asked for; a bad option is refused.
find_program(ORLENTA_ENV env REQUIRED)
add_test(NAME app.no_display
  COMMAND ${ORLENTA_ENV} -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $<TARGET_FILE:orlenta-panel>)
set_tests_properties(app.no_display PROPERTIES
  PASS_REGULAR_EXPRESSION "no display; run it on a desktop")
# The exact status: any other, a sanitizer's report among them, fails the test.
set(expect_status ${PROJECT_SOURCE_DIR}/src/script/tests/expect_status.sh)
add_test(NAME app.no_display_status
  COMMAND sh ${expect_status} 2 "no display"
    ${ORLENTA_ENV} -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $<TARGET_FILE:orlenta-panel>)
# Status 0 as well as the line: a crash or a sanitizer's report after it fails the test. The
# picture goes to the temporary folder, as the build tree may be another user's to write.
foreach(resolution 800 1024 1280)
  add_test(NAME app.screenshot_${resolution}
    COMMAND sh -c "shot=\"\${TMPDIR:-/tmp}/orlenta-screenshot-$$.png\"
      sh '${expect_status}' 0 \"screen written to $shot (${resolution} x \" \
        '$<TARGET_FILE:orlenta-panel>' --resolution ${resolution} --screenshot \"$shot\"
      status=$?; rm -f \"$shot\"; exit $status")
endforeach()
add_test(NAME app.bad_level
  COMMAND sh ${expect_status} 2 "--level takes 0 to 5"
    $<TARGET_FILE:orlenta-panel> --level 9 --screenshot x.png)
# The README's update recipe, run as it stands there (tests/app/update_recipe_test.sh).
add_test(NAME app.update_recipe_runs_as_written
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/update_recipe_test.sh $<TARGET_FILE:orlenta-panel>
    ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/panel)
