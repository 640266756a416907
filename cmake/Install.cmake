# A desktop install: the program, its menu entry, its icon at the sizes launchers ask for
# (res/draw_images.py draws them) and a file manager's context-menu item.
include(GNUInstallDirs)
install(TARGETS flip RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES res/desktop/flip.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES res/desktop/flip-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME flip.png)
endforeach()
install(FILES res/desktop/file-manager-action.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/file-manager/actions RENAME flip.desktop)
