# Installation on the GNU install folders (with the game's own folders from cmake/Layout.cmake),
# the desktop's metadata, the manual, and the Debian package (cpack -G DEB).

set(TOWNBUS_MAINTAINER "The Town Bus developers <developers@townbus.org>" CACHE STRING
    "Who answers for the package (the Debian Maintainer field)")

include(cmake/Releases.cmake)

set(TB_GEN "${CMAKE_BINARY_DIR}/packaging")
set(TB_MAN_CONTENT_DIR "${CMAKE_INSTALL_PREFIX}/${TOWNBUS_INSTALL_DATADIR}/content")
configure_file("${CMAKE_SOURCE_DIR}/packaging/townbus.desktop.in" "${TB_GEN}/${TOWNBUS_APP_ID}.desktop" @ONLY)
configure_file("${CMAKE_SOURCE_DIR}/packaging/townbus.metainfo.xml.in" "${TB_GEN}/${TOWNBUS_APP_ID}.metainfo.xml" @ONLY)
configure_file("${CMAKE_SOURCE_DIR}/packaging/townbus.6.in" "${TB_GEN}/townbus.6" @ONLY)

# The copyright file: the game's licence, and the fonts' when the content carries them.
set(TB_COPYRIGHT_FONTS "")
if(NOT TOWNBUS_SYSTEM_FONT)
  file(READ "${CMAKE_SOURCE_DIR}/content/fonts/LICENSE-DejaVu.txt" tb_dejavu)
  string(REGEX MATCH "License: bitstream-vera\n( [^\n]*\n)+" tb_dejavu_licence "${tb_dejavu}")
  set(TB_COPYRIGHT_FONTS
      "\nFiles: content/fonts/*\nCopyright: 2003 Bitstream, Inc.\n DejaVu changes are in the public domain.\n${tb_dejavu_licence}")
endif()
configure_file("${CMAKE_SOURCE_DIR}/packaging/copyright.in" "${TB_GEN}/copyright" @ONLY)

# Debian wants its changelog and manual compressed, reproducibly (no name, no time stamp).
find_program(TB_GZIP gzip REQUIRED)
set(tb_old "")
if(EXISTS "${TB_GEN}/changelog")
  file(READ "${TB_GEN}/changelog" tb_old)
endif()
if(NOT tb_old STREQUAL TB_DEBIAN_CHANGELOG)
  file(WRITE "${TB_GEN}/changelog" "${TB_DEBIAN_CHANGELOG}")
endif()
set(TB_COMPRESSED)
foreach(name townbus.6 changelog)
  add_custom_command(OUTPUT "${TB_GEN}/${name}.gz"
                     COMMAND "${TB_GZIP}" -9 -n -c "${TB_GEN}/${name}" > "${TB_GEN}/${name}.gz"
                     DEPENDS "${TB_GEN}/${name}" VERBATIM)
  list(APPEND TB_COMPRESSED "${TB_GEN}/${name}.gz")
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${TB_COMPRESSED})

# ---- what an installed game is
install(TARGETS townbus RUNTIME DESTINATION "${TOWNBUS_INSTALL_BINDIR}")
set(tb_font_exclude)
if(TOWNBUS_SYSTEM_FONT)
  set(tb_font_exclude PATTERN fonts EXCLUDE)
endif()
# The catalogues go in compiled; their sources stay in the source tree.
install(DIRECTORY content/ DESTINATION "${TOWNBUS_INSTALL_DATADIR}/content" ${tb_font_exclude}
        PATTERN "*.po" EXCLUDE PATTERN "*.pot" EXCLUDE)
install(FILES ${tb_compiled_catalogues} DESTINATION "${TOWNBUS_INSTALL_DATADIR}/content/locale")
install(FILES "${TB_GEN}/${TOWNBUS_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${TB_GEN}/${TOWNBUS_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo"
       )
foreach(size ${TB_ICON_SIZES})
  install(FILES "${TB_ICON_DIR}/${size}x${size}/apps/${TOWNBUS_APP_ID}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${TB_ICON_SVG}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${TOWNBUS_APP_ID}.svg")
install(FILES "${TB_GEN}/townbus.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${TB_GEN}/copyright" "${TB_GEN}/changelog.gz" README.md
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# ---- the Debian package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME townbus)
set(CPACK_PACKAGE_VENDOR "The Town Bus developers")
set(CPACK_PACKAGE_CONTACT "${TOWNBUS_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bus driving game: park, pick up and drop off passengers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Built from its own source by its own developers: a native package, whose changelog is the
# release history itself.
set(CPACK_DEBIAN_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TOWNBUS_MAINTAINER}")
if(TOWNBUS_SYSTEM_FONT)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
endif()
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Town Bus puts you behind the wheel of a town bus. In parking mode it drives
through a run of checkpoints and is then held still in a bay; in
pick-and-drop mode it stops for a crowd of passengers and lets them off
further on; free mode is the whole town with no goal. Levels unlock one by
one and pay cash that buys new buses. Fuel runs out and is bought back at
fuel stations. Keyboard, gamepad, mouse and touch screen all work.")
include(CPack)
