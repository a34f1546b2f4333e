# What `cmake --install` puts where, and the Debian package CPack makes of it (scripts/package):
# the application, the devserver, the content generator, the demo command with the guided tour, the
# fonts, the desktop entry that opens vellmoraapp:// links, and the icon.
include(GNUInstallDirs)

foreach(program vellmora vellmora-devserver vellmora-contentgen)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(PROGRAMS app/package/vellmora-demo DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES app/tour/tour.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/vellmora)
install(FILES app/fonts/DejaVuSans.ttf app/fonts/DejaVuSans-Bold.ttf app/fonts/LICENSE.DejaVu
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vellmora/fonts)
install(FILES app/package/vellmora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES app/package/vellmora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vellmora")
set(CPACK_PACKAGE_CONTACT "Vellmora developers <dev@vellmora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Virtual 3D car showrooms of a dealer's stock, with a demo backend and content")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The shared libraries the programs link come from dpkg-shlibdeps; the rest is what they run with:
# the system fonts' fallback, the offscreen display and Mesa's renderer for headless pictures.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, xvfb, xauth, libgl1-mesa-dri, libegl-mesa0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
