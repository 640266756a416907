# A desktop install: the program, its menu entry and its icon at the sizes launchers ask
# for (res/draw_images.py draws them).
include(GNUInstallDirs)
install(TARGETS flip RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES res/desktop/flip.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES res/desktop/flip-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME flip.png)
endforeach()
