# What `cmake --install` puts in place and what CPack packs: the programs, the desktop entry,
# icon, AppStream metainfo, help page, manual page, shell completions, copyright and changelog,
# and what the desktops' searches find it by.
include(GNUInstallDirs)

set(TARNWICK_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS tarnwick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Started by `tarnwick`, never by the user: found at ../libexec/tarnwick from the command line,
# in the package's own folder, where no manual page is owed.
install(TARGETS tarnwick-tray RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tarnwick)
# Every name the desktop looks Tarnwick up by is its app id (see base/AppId.hpp).
set(TARNWICK_APP_ID org.tarnwick.Tarnwick)
install(FILES ${TARNWICK_PACKAGING}/${TARNWICK_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TARNWICK_PACKAGING}/icons/tarnwick.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${TARNWICK_APP_ID}.svg)
install(FILES ${TARNWICK_PACKAGING}/${TARNWICK_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${TARNWICK_PACKAGING}/help/index.html
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tarnwick/help)

# The manual page and the changelog compressed as Debian's policy asks: gzip -9, no name or
# time stamp inside, so that the package builds the same every time.
configure_file(${TARNWICK_PACKAGING}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/packaging/tarnwick.1.gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz
    COMMAND gzip -9n -c ${TARNWICK_DOCS_DIR}/man/man1/tarnwick.1 > ${CMAKE_BINARY_DIR}/packaging/tarnwick.1.gz
    COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
    DEPENDS ${TARNWICK_DOCS_DIR}/man/man1/tarnwick.1 ${CMAKE_BINARY_DIR}/packaging/changelog
    COMMENT "Compressing the manual page and the changelog")
add_custom_target(tarnwick_compressed_docs ALL
                  DEPENDS ${CMAKE_BINARY_DIR}/packaging/tarnwick.1.gz
                          ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_dependencies(tarnwick_compressed_docs tarnwick_docs_files)
install(FILES ${CMAKE_BINARY_DIR}/packaging/tarnwick.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TARNWICK_DOCS_DIR}/bash-completion/completions/tarnwick
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${TARNWICK_DOCS_DIR}/zsh/vendor-completions/_tarnwick
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${TARNWICK_DOCS_DIR}/fish/vendor_completions.d/tarnwick.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
install(FILES ${TARNWICK_PACKAGING}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarnwick)

install(FILES ${TARNWICK_PACKAGING}/search/tarnwick-search-provider.ini
        DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/search-providers)
install(FILES ${TARNWICK_PACKAGING}/search/tarnwick-krunner.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/krunner/dbusplugins)
# D-Bus starts the tray for a search when it is not running; the program's path is the
# installed one, known only when installing (CPack installs under its own prefix).
install(CODE "
    set(TARNWICK_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tarnwick\")
    configure_file(\"${TARNWICK_PACKAGING}/dbus/org.tarnwick.Tarnwick.service.in\"
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/dbus-1/services/org.tarnwick.Tarnwick.service\"
        @ONLY)")

# The panel looks for its help page at <program folder>/../share/tarnwick/help, so a program
# run from the build folder finds it there too.
configure_file(${TARNWICK_PACKAGING}/help/index.html
               ${CMAKE_BINARY_DIR}/share/tarnwick/help/index.html COPYONLY)
# A desktop entry and icon for the build's own program, so that a Wayland compositor, which
# finds a window's icon by its app id, has one to find (./scripts/run puts them in place).
configure_file(${TARNWICK_PACKAGING}/icons/tarnwick.svg
               ${CMAKE_BINARY_DIR}/share/icons/hicolor/scalable/apps/${TARNWICK_APP_ID}.svg
               COPYONLY)
file(READ ${TARNWICK_PACKAGING}/${TARNWICK_APP_ID}.desktop TARNWICK_BUILD_ENTRY)
string(REPLACE "Exec=tarnwick" "Exec=${CMAKE_BINARY_DIR}/app/tarnwick" TARNWICK_BUILD_ENTRY
       "${TARNWICK_BUILD_ENTRY}")
string(REPLACE "Icon=${TARNWICK_APP_ID}"
       "Icon=${CMAKE_BINARY_DIR}/share/icons/hicolor/scalable/apps/${TARNWICK_APP_ID}.svg"
       TARNWICK_BUILD_ENTRY "${TARNWICK_BUILD_ENTRY}")
file(WRITE ${CMAKE_BINARY_DIR}/share/applications/${TARNWICK_APP_ID}.desktop
     "${TARNWICK_BUILD_ENTRY}")

set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VENDOR "Tarnwick")
set(CPACK_PACKAGE_CONTACT "Tarnwick maintainers <maintainers@tarnwick.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Tray utility showing which local processes listen on TCP ports")
# dpkg shows the description's lines as they stand: each under 80 characters. CPack puts the
# summary above them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tarnwick lists the processes listening on TCP ports, marks the development
servers and those reachable from other machines, and opens them in the
browser, brings their terminal to the front or stops them. The tarnwick
command does the same from a terminal or a script.")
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
