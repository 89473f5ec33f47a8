# Where an installed game lives. A distribution chooses its own layout at configure time, for
# example -DTOWNBUS_INSTALL_BINDIR=games -DTOWNBUS_INSTALL_DATADIR=share/games/townbus; the game
# finds its content from the folder of its executable, so the whole tree may be moved.
include(GNUInstallDirs)
set(TOWNBUS_APP_ID "org.townbus.TownBus" CACHE STRING
    "Reverse-domain application ID: the desktop file's and metainfo's names, the icon and the window class")
set(TOWNBUS_INSTALL_BINDIR "${CMAKE_INSTALL_BINDIR}" CACHE STRING
    "Where townbus is installed, relative to the prefix (a distribution may choose games)")
set(TOWNBUS_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/townbus" CACHE STRING
    "Where the game's content is installed, relative to the prefix (for example share/games/townbus)")
option(TOWNBUS_SYSTEM_FONT "Use the system's DejaVu fonts (fonts-dejavu-core) instead of the bundled copy" OFF)
set(TOWNBUS_SYSTEM_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH
    "Where the system's DejaVu fonts are (read when the content has no fonts of its own)")

foreach(dir TOWNBUS_INSTALL_BINDIR TOWNBUS_INSTALL_DATADIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} is relative to the install prefix; got ${${dir}}")
  endif()
endforeach()
file(RELATIVE_PATH TB_CONTENT_FROM_BINDIR "${CMAKE_INSTALL_PREFIX}/${TOWNBUS_INSTALL_BINDIR}"
     "${CMAKE_INSTALL_PREFIX}/${TOWNBUS_INSTALL_DATADIR}/content")
set(TB_INSTALLED_CONTENT_DIR "${CMAKE_INSTALL_PREFIX}/${TOWNBUS_INSTALL_DATADIR}/content")
configure_file("${CMAKE_SOURCE_DIR}/cmake/InstallLayout.hpp.in" "${CMAKE_BINARY_DIR}/include/generated/InstallLayout.hpp" @ONLY)

# A game run from this build folder finds the source tree's content through this link, the way an
# installed one finds its own beside it; no path of this machine is compiled in.
file(CREATE_LINK "${CMAKE_SOURCE_DIR}/content" "${CMAKE_BINARY_DIR}/content" SYMBOLIC)
