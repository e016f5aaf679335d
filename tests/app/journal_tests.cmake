# Error reports and audit records in the system journal (app/journal_test.sh).
add_test(NAME app.journal_gets_reports_and_audit_without_passwords
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/journal_test.sh $<TARGET_FILE:orlenta-panel>)
set_tests_properties(app.journal_gets_reports_and_audit_without_passwords PROPERTIES
  SKIP_RETURN_CODE 77 TIMEOUT 300)

# The audit of many panels in one place: journal upload to a collector on 127.0.0.1
# (tests/app/journal_remote_test.sh).
add_test(NAME app.journal_upload_brings_the_audit_to_a_collector
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/journal_remote_test.sh $<TARGET_FILE:orlenta-panel>)
set_tests_properties(app.journal_upload_brings_the_audit_to_a_collector PROPERTIES
  SKIP_RETURN_CODE 77 TIMEOUT 300)
