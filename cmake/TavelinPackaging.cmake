# `make package`: a Debian package of everything `cmake --install` puts in place, for /usr.
# Library dependencies are read from the binaries (dpkg-shlibdeps); what the app loads at run
# time without linking to it is named here: the fonts and the icon font it draws with, perl
# for the now-playing adapter, and Qt's SVG plugins for its icon.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavelin)
set(CPACK_PACKAGE_VENDOR "Tavelin")
set(CPACK_PACKAGE_CONTACT "Tavelin developers <hello@tavelin.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Companion at the top centre of the screen")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tavelin.org")
# CPack puts the summary above this text and indents its lines itself (an empty line becomes
# the " ." between paragraphs), so the text starts with the long description, unindented.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tavelin is a thin black bar at the top centre of the screen that grows into a
themed glass card when the pointer rests on it: what any MPRIS player is
playing, with artwork and animated visuals; a focus timer; pinned Codex
projects; a shelf for files; and other applications' panel controls.

It has a keyboard shortcut, a D-Bus control interface with the tavelinctl
command, and can start at login.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "perl, fonts-inter, fonts-quicksand, fonts-jetbrains-mono, fonts-material-design-icons-iconfont, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "default-dbus-session-bus | dbus-session-bus, adwaita-icon-theme, sound-theme-freedesktop, at-spi2-core, xdg-desktop-portal")

# Manual pages, with the version filled in and compressed as Debian installs them.
foreach(page tavelin.1 tavelinctl.1)
  configure_file(${PROJECT_SOURCE_DIR}/data/man/${page} ${PROJECT_BINARY_DIR}/share/man/man1/${page} @ONLY)
  file(ARCHIVE_CREATE OUTPUT ${PROJECT_BINARY_DIR}/share/man/man1/${page}.gz
       PATHS ${PROJECT_BINARY_DIR}/share/man/man1/${page} FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9)
  install(FILES ${PROJECT_BINARY_DIR}/share/man/man1/${page}.gz DESTINATION share/man/man1)
endforeach()

include(CPack)
