# Every icon the game installs is rendered from one SVG when the game is built: the hicolor
# theme's sizes for the desktop, and the 128 px picture compiled into the game for its window.
find_program(TB_RSVG_CONVERT rsvg-convert)
if(NOT TB_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert renders the icons from packaging/icons/townbus.svg: install librsvg2-bin "
                      "(tools/setup-debian.sh does)")
endif()
set(TB_ICON_SVG "${CMAKE_SOURCE_DIR}/packaging/icons/townbus.svg")
set(TB_ICON_SIZES 16 24 32 48 64 128 256 512)
set(TB_ICON_DIR "${CMAKE_BINARY_DIR}/icons/hicolor")
set(TB_ICON_PNGS)
foreach(size ${TB_ICON_SIZES})
  set(png "${TB_ICON_DIR}/${size}x${size}/apps/${TOWNBUS_APP_ID}.png")
  add_custom_command(OUTPUT "${png}"
                     COMMAND ${CMAKE_COMMAND} -E make_directory "${TB_ICON_DIR}/${size}x${size}/apps"
                     COMMAND "${TB_RSVG_CONVERT}" --width=${size} --height=${size} --keep-aspect-ratio
                             --output "${png}" "${TB_ICON_SVG}"
                     DEPENDS "${TB_ICON_SVG}" VERBATIM)
  list(APPEND TB_ICON_PNGS "${png}")
endforeach()
add_custom_target(icons ALL DEPENDS ${TB_ICON_PNGS})

set(TB_WINDOW_ICON_CPP "${CMAKE_BINARY_DIR}/generated/WindowIcon.cpp")
add_custom_command(OUTPUT "${TB_WINDOW_ICON_CPP}"
                   COMMAND ${CMAKE_COMMAND} -DINPUT=${TB_ICON_DIR}/128x128/apps/${TOWNBUS_APP_ID}.png
                           -DOUTPUT=${TB_WINDOW_ICON_CPP} -DFUNCTION=windowIconPng
                           -P "${CMAKE_SOURCE_DIR}/cmake/EmbedBytes.cmake"
                   DEPENDS "${TB_ICON_DIR}/128x128/apps/${TOWNBUS_APP_ID}.png" "${CMAKE_SOURCE_DIR}/cmake/EmbedBytes.cmake"
                   VERBATIM)
