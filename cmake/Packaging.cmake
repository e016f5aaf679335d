# The Debian packages, made by CPack from the install rules (cpack --preset package):
#   orlenta-panel  the application, the sample panel folder, the man page, the service unit
#   orlenta-dev    the libraries, their headers and the CMake package, for embedding the screen
# Install rules without a component of their own belong to orlenta-dev.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME dev)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VENDOR "Orlenta")
set(CPACK_PACKAGE_CONTACT "Orlenta maintainers <orlenta@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "password and access-level screen of an operator panel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL panel dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_PANEL_PACKAGE_NAME orlenta-panel)
string(CONCAT CPACK_COMPONENT_PANEL_DESCRIPTION
    "One screen of a machine's operator panel: the passwords and enabling flags of the panel's\n"
    "five access levels. Runs on a panel folder in a window, full screen on linuxfb or eglfs,\n"
    "or as the systemd service orlenta-panel@.service.")
# The libraries the application is linked with, found by dpkg-shlibdeps; adduser makes the
# service's user.
set(CPACK_DEBIAN_PANEL_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PANEL_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_PANEL_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/postinst ${PROJECT_SOURCE_DIR}/packaging/postrm)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME orlenta-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
string(CONCAT CPACK_COMPONENT_DEV_DESCRIPTION
    "Static libraries, headers and the CMake package Orlenta for applications that embed the\n"
    "password and access-level screen (find_package(Orlenta), Orlenta::orlenta_qt).")
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "qt6-base-dev, libmodbus-dev, libsystemd-dev, zlib1g-dev")

include(CPack)
