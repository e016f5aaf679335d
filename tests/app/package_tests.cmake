# The Debian packages as a user gets them: built, listed, unpacked and run (packaging/).
find_program(ORLENTA_DPKG_DEB dpkg-deb)
find_program(ORLENTA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ORLENTA_DPKG_DEB AND ORLENTA_DPKG_SHLIBDEPS)
  add_test(NAME package.deb_builds_installs_and_runs
    COMMAND ${CMAKE_COMMAND}
      -DBUILD_DIR=${PROJECT_BINARY_DIR}
      -DBUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DLIBDIR=${CMAKE_INSTALL_LIBDIR}
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package-test
      -DSESSION=${PROJECT_SOURCE_DIR}/packaging/installed_session.txt
      -P ${PROJECT_SOURCE_DIR}/packaging/package_test.cmake)
  # cpack installs the build as the embedding test does.
  set_tests_properties(package.deb_builds_installs_and_runs PROPERTIES
    TIMEOUT 900 RESOURCE_LOCK orlenta_install_tree SKIP_REGULAR_EXPRESSION "SKIPPED:")
endif()

# The service under a systemd booted for the test, with the package's maintainer scripts
# (packaging/boot_test.sh); skipped where systemd cannot boot on the machine.
find_program(ORLENTA_UNSHARE unshare)
if(ORLENTA_UNSHARE)
  add_test(NAME package.service_boots_and_survives_an_upgrade
    COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/boot_test.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  set_tests_properties(package.service_boots_and_survives_an_upgrade PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 600 RESOURCE_LOCK orlenta_install_tree)
endif()
