# What `cmake --install` puts in place and what CPack packs: the programs, the desktop entry,
# icon, AppStream metainfo and help page.
include(GNUInstallDirs)

set(TARNWICK_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS tarnwick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Started by `tarnwick`, never by the user: found at ../libexec from the command line.
install(TARGETS tarnwick-tray tarnwick-toggle RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR})
install(FILES ${TARNWICK_PACKAGING}/tarnwick.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TARNWICK_PACKAGING}/icons/tarnwick.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${TARNWICK_PACKAGING}/tarnwick.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${TARNWICK_PACKAGING}/help/index.html
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tarnwick/help)

# The panel looks for its help page at <program folder>/../share/tarnwick/help, so a program
# run from the build folder finds it there too.
configure_file(${TARNWICK_PACKAGING}/help/index.html
               ${CMAKE_BINARY_DIR}/share/tarnwick/help/index.html COPYONLY)

set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VENDOR "Tarnwick")
set(CPACK_PACKAGE_CONTACT "Tarnwick maintainers <maintainers@tarnwick.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Tray utility showing which local processes listen on TCP ports")
set(CPACK_PACKAGE_DESCRIPTION "Tarnwick lists the processes listening on TCP ports, marks the \
development servers, and opens them in the browser, brings their terminal to the front or stops \
them.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# Finds the run-time libraries (Qt, xcb) from what the programs link; libssl, which the
# server probe opens when it first probes, is named.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libssl3")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the optional socket source, the browser opening and the tmux panes run.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, lsof")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "tmux")
include(CPack)
