# A desktop install: the program, its menu entry, its icon at the sizes launchers ask for
# (res/draw_images.py draws them), file managers' context-menu items, the AppStream
# metainfo software centres list, manual pages in English and Chinese, the licence and the
# changelog.
include(GNUInstallDirs)
install(TARGETS flip RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES res/desktop/flip.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES res/desktop/flip-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME flip.png)
endforeach()
install(FILES res/desktop/file-manager-action.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/file-manager/actions RENAME flip.desktop)
install(FILES res/desktop/kde-service-menu.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus RENAME flip.desktop)
install(FILES res/desktop/nemo.nemo_action
  DESTINATION ${CMAKE_INSTALL_DATADIR}/nemo/actions RENAME flip.nemo_action)
install(FILES res/desktop/com.example.flip.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES res/package/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Manual pages and the changelog are installed compressed, without a name or time stamp in
# the gzip header, so the same sources give the same bytes.
function(install_gzipped source destination)
  get_filename_component(name ${source} NAME)
  set(folder ${CMAKE_BINARY_DIR}/gzipped/${destination})
  add_custom_command(OUTPUT ${folder}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${source} ${folder}/${name}
    COMMAND gzip -9nf ${folder}/${name}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
  string(MAKE_C_IDENTIFIER "gzip-${destination}/${name}" target)
  add_custom_target(${target} ALL DEPENDS ${folder}/${name}.gz)
  install(FILES ${folder}/${name}.gz DESTINATION ${destination})
endfunction()
install_gzipped(res/man/man1/flip.1 ${CMAKE_INSTALL_MANDIR}/man1)
install_gzipped(res/man/zh_CN/man1/flip.1 ${CMAKE_INSTALL_MANDIR}/zh_CN/man1)
install_gzipped(res/package/changelog ${CMAKE_INSTALL_DOCDIR})
