# Installing the game like a desktop program (`cmake --install`, `./run install PREFIX`):
#   bin/washroom
#   share/washroom/                 the content: what the build made and the source files read at run time
#   share/applications/             the launcher entry
#   share/metainfo/                 the software centre's description
#   share/icons/hicolor/<n>x<n>/apps and scalable/apps, from Droppy's own picture
# The installed program finds share/washroom from where it is (see engine/assets/content.h).
include(GNUInstallDirs)
set(WR_APP_ID com.glintora.washroom)

install(TARGETS washroom RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/washroom)
# Art and sound sources are made into pictures and sounds by the build; the rest is read as it is.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/washroom
  PATTERN "*.svg" EXCLUDE PATTERN "*.svg.in" EXCLUDE PATTERN "*.sound" EXCLUDE PATTERN "*.md" EXCLUDE
  PATTERN "*.pixels" EXCLUDE PATTERN "variants.json" EXCLUDE)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/${WR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${WR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(wr_icon_svg ${CMAKE_SOURCE_DIR}/content/art/character/face.svg)
set(wr_icons)
foreach(size 16 24 32 48 64 128 256 512)
  set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/${WR_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps
    COMMAND ${WR_RSVG_CONVERT} --width ${size} --height ${size} --keep-aspect-ratio --format png
            --output ${png} ${wr_icon_svg}
    DEPENDS ${wr_icon_svg}
    COMMENT "Drawing the ${size} x ${size} icon"
    VERBATIM)
  list(APPEND wr_icons ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${wr_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${WR_APP_ID}.svg)
add_custom_target(icons ALL DEPENDS ${wr_icons})
