# What `cmake --install` lays out and `cpack -G DEB` packs: the two programs in bin/, the
# resources in share/velomind (where the programs look for them from bin/), a desktop entry and
# its icon. The player's progress stays in the XDG data folder, never under the prefix.
include(GNUInstallDirs)

if(TARGET velomind)
  install(TARGETS velomind RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET velomind-levels)
  install(TARGETS velomind-levels RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/velomind)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/velomind.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/velomind.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/${size}x${size}/velomind.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/example.velomind.Velomind.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_PACKAGE_NAME velomind)
set(CPACK_PACKAGE_VENDOR "Velomind")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Brain-training puzzle game: short puzzles against the clock")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velomind developers <dev@velomind.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the programs link (SDL2 and its image, mixer and font parts, SQLite) become the
# package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without dpkg-shlibdeps (dpkg-dev) or file, CPack quietly writes a package with no dependencies
# that does not start on a clean machine: the DEB generator refuses instead.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackChecks.cmake)
include(CPack)
