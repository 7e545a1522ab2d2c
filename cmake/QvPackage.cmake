# The Debian package, built by CPack from the install component "quorvellane" of this build (see
# packaging/CMakeLists.txt): quorvellane-wizard_<version>_<arch>.deb. scripts/package runs it; the
# packaging test builds one from the finished build and checks it with dpkg-deb and lintian.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QV_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${QV_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quorvellane developers")
set(CPACK_PACKAGE_CONTACT ${QV_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "setup wizard for the Quorvellane hum-operated switch")
set(CPACK_PACKAGE_DESCRIPTION
    "The Quorvellane is a switch worn on the neck that a person with very limited
movement operates by humming: a hum triggers a relay or a keystroke.
.
This package holds its setup wizard, which finds the device's USB dongle,
reads the device's settings, lets you choose the mode, the outputs and the
keys, calibrates against live readings and programs the device, and
quorvellane-cli, which does the same work without a window and installs the
udev rule that gives the dongle to the person at the computer
(quorvellane-cli setup-access).")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${QV_PACKAGE_NAME})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Only what the package is for: the programs and their files, not the simulator.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};quorvellane;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QV_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link come from dpkg-shlibdeps; what it cannot see is named here: Qt
# loads its platform plugins (xcb, wayland, offscreen) at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# setup-access runs udevadm; pkexec (or sudo) runs it as root. The wizard's German is built into
# it; Qt's own German strings (the buttons of its dialogs) come from the system's Qt translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pkexec")
# On purge, the udev rule that setup-access wrote goes too (packaging/postrm).
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/packaging/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

include(CPack)
