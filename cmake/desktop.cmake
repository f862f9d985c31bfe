# The desktop's view of the programs: a menu entry that plays the example pictures in a window,
# its launcher, the icon at the usual sizes, and the AppStream metainfo software centres read.
# Included from cmake/install.cmake.

# The AppStream id, reverse-DNS as AppStream asks; the project has no domain of its own, so it
# takes a name under .invalid, the top-level domain reserved for names that stand for none. The
# menu entry and the metainfo are named after it.
set(bandsweep_app_id invalid.bandsweep.bandsweep)

set(desktop_dir ${PROJECT_BINARY_DIR}/desktop)

# The launcher knows where the program and the pictures are installed, the menu entry where the
# launcher is.
set(BINDIR ${CMAKE_INSTALL_FULL_BINDIR})
set(EXAMPLES_DIR ${CMAKE_INSTALL_FULL_DATADIR}/bandsweep)
set(LAUNCHER ${CMAKE_INSTALL_FULL_LIBEXECDIR}/bandsweep/play-examples)
set(APP_ID ${bandsweep_app_id})
configure_file(data/play-examples.in ${desktop_dir}/play-examples @ONLY)
configure_file(data/app.desktop.in ${desktop_dir}/${bandsweep_app_id}.desktop @ONLY)
configure_file(data/app.metainfo.xml.in ${desktop_dir}/${bandsweep_app_id}.metainfo.xml @ONLY)

install(PROGRAMS ${desktop_dir}/play-examples DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/bandsweep)
install(FILES ${desktop_dir}/${bandsweep_app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/${bandsweep_app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# data/icons/make-icons draws them from the program's screen, bandsweep-SIZE.png, and decides
# the sizes; each goes to its size's folder.
file(GLOB icons CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/icons/bandsweep-*.png)
foreach(icon IN LISTS icons)
  string(REGEX REPLACE ".*bandsweep-([0-9]+)\\.png$" "\\1" size ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME bandsweep.png)
endforeach()
