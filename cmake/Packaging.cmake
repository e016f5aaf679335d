# The Debian packages, made by CPack from the install rules (cpack --preset package):
#   orlenta-panel     the application, the sample panel folder, the man page, the service unit
#   orlenta-core-dev  the core's libraries, <orlenta/panel.h>, the CMake package and
#                     orlenta-core.pc: a panel folder without a toolkit, no Qt
#   orlenta-dev       the screen as a Qt widget, <orlenta/panel_widget.h>, with the core's
# Install rules without a component of their own belong to orlenta-core-dev.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME coredev)

# Who answers for the packages: the Maintainer field and the changelog's signature. A plant that
# builds its own packages sets its own (cmake --preset package -DORLENTA_PACKAGE_MAINTAINER=...).
set(ORLENTA_PACKAGE_MAINTAINER "Orlenta Maintainers <maintainers@orlenta.example.org>"
    CACHE STRING "Maintainer of the Debian packages: Name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VENDOR "Orlenta")
set(CPACK_PACKAGE_CONTACT "${ORLENTA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORLENTA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL panel coredev dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE orlenta)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Descriptions in Debian's form: the first line the synopsis, then the extended description,
# no line longer than 80 characters.
set(CPACK_DEBIAN_PANEL_PACKAGE_NAME orlenta-panel)
string(CONCAT CPACK_DEBIAN_PANEL_DESCRIPTION
    "password and access-level screen of an operator panel\n"
    "One screen of a machine's operator panel: the passwords and enabling flags\n"
    "of the panel's five access levels. Runs on a panel folder in a window, full\n"
    "screen on linuxfb or eglfs, or as the systemd service orlenta-panel@.service.")
# The libraries the application is linked with, found by dpkg-shlibdeps; adduser makes the
# service's user and groups. deb-systemd-invoke, which stops and starts the instances around an
# upgrade, comes with init-system-helpers, an essential package.
set(CPACK_DEBIAN_PANEL_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PANEL_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_PANEL_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/postinst ${PROJECT_SOURCE_DIR}/packaging/prerm
    ${PROJECT_SOURCE_DIR}/packaging/postrm)

set(CPACK_DEBIAN_COREDEV_PACKAGE_NAME orlenta-core-dev)
set(CPACK_DEBIAN_COREDEV_PACKAGE_SECTION libdevel)
string(CONCAT CPACK_DEBIAN_COREDEV_DESCRIPTION
    "password and access-level screen of an operator panel (core development files)\n"
    "Static libraries, the header <orlenta/panel.h>, the CMake package Orlenta\n"
    "and orlenta-core.pc for applications that use an operator panel's folder\n"
    "without a toolkit (find_package(Orlenta 2 COMPONENTS Core), Orlenta::Core).")
set(CPACK_DEBIAN_COREDEV_PACKAGE_DEPENDS "libmodbus-dev, libsystemd-dev, libssl-dev, zlib1g-dev")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME orlenta-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
string(CONCAT CPACK_DEBIAN_DEV_DESCRIPTION
    "password and access-level screen of an operator panel (development files)\n"
    "The static library and the header <orlenta/panel_widget.h> for Qt 6\n"
    "applications that embed the password and access-level screen of an\n"
    "operator panel (find_package(Orlenta 2 COMPONENTS Widgets), Orlenta::Widgets).")
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "orlenta-core-dev (= ${PROJECT_VERSION}), qt6-base-dev")

# Each package's /usr/share/doc: the machine-readable copyright file and the changelog, made
# from the project's version. The packages are native (no Debian revision), so the changelog is
# changelog.gz; gzip -9n keeps it the same from build to build.
string(TIMESTAMP ORLENTA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
find_program(ORLENTA_GZIP gzip REQUIRED)
set(ORLENTA_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${ORLENTA_CHANGELOG_GZ}
  COMMAND sh -c "${ORLENTA_GZIP} -9nc '${PROJECT_BINARY_DIR}/packaging/changelog' > '${ORLENTA_CHANGELOG_GZ}'"
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog VERBATIM)
add_custom_target(orlenta-changelog ALL DEPENDS ${ORLENTA_CHANGELOG_GZ})
foreach(component panel coredev dev)
  string(TOUPPER ${component} upper)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright ${ORLENTA_CHANGELOG_GZ}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME}
    COMPONENT ${component})
endforeach()

include(CPack)
