# The Debian package, made by CPack from the install rules: `cpack -G DEB` in a build tree
# configured with the prefix /usr (scripts/package does both, and checks the result). Included
# last from cmake/install.cmake.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bandsweep)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "picture transition, band of colours by band, on an emulated VGA screen")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/data/package/description)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
# The files land where the build's own paths (the launcher's, the menu entry's) say they are.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

# bandsweep_VERSION_ARCH.deb, the name Debian's tools give.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The project has no mail domain of its own: .invalid is the top-level domain reserved for that.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The bandsweep developers <developers@bandsweep.invalid>")
# The libraries the programs link, as dpkg-shlibdeps finds them, and SDL 2, which the program
# loads itself when it opens a window: the menu entry plays in one.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0")
# Control files and directories as dpkg makes them (root's, 0644 and 0755), whatever the umask.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include(CPack)
