# The Debian packages as a user gets them: built, listed, unpacked and run (packaging/).
find_program(ORLENTA_DPKG_DEB dpkg-deb)
find_program(ORLENTA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ORLENTA_DPKG_DEB AND ORLENTA_DPKG_SHLIBDEPS)
  add_test(NAME package.deb_builds_installs_and_runs
    COMMAND ${CMAKE_COMMAND}
      -DBUILD_DIR=${PROJECT_BINARY_DIR}
      -DBUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package-test
      -DSESSION=${PROJECT_SOURCE_DIR}/packaging/installed_session.txt
      -P ${PROJECT_SOURCE_DIR}/packaging/package_test.cmake)
  # cpack installs the build as the embedding test does.
  set_tests_properties(package.deb_builds_installs_and_runs PROPERTIES
    TIMEOUT 900 RESOURCE_LOCK orlenta_install_tree)
endif()
