# What `cmake --install` (and `make install PREFIX=...`) puts where: one
# line a part, so that a part added later (a GStreamer plugin into
# VAVIRAVE_INSTALL_GSTREAMER_DIR) is one line more.
include(GNUInstallDirs)
set(VAVIRAVE_INSTALL_GSTREAMER_DIR ${CMAKE_INSTALL_LIBDIR}/gstreamer-1.0)
set(VAVIRAVE_INSTALL_WINDOWS_DIR ${CMAKE_INSTALL_DATADIR}/vavirave/windows)

install(TARGETS vavirave RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VAVIRAVE_GENERATED_DIR}/doc/vavirave.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The Windows package, where `make win32` has built it.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/build/vavirave-windows/ DESTINATION ${VAVIRAVE_INSTALL_WINDOWS_DIR}
        USE_SOURCE_PERMISSIONS OPTIONAL)
