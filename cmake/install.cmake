# What `cmake --install` (and `make install PREFIX=...`) puts where, one
# line a part. Every destination is relative, so that it lands under the
# prefix given at install time, not the one known when CMake ran.
include(GNUInstallDirs)
set(VAVIRAVE_INSTALL_WINDOWS_DIR ${CMAKE_INSTALL_DATADIR}/vavirave/windows)

# The plugin goes where the installed GStreamer looks for plugins: its
# pluginsdir, taken relative to GStreamer's own prefix (for /usr on Debian,
# lib/x86_64-linux-gnu/gstreamer-1.0).
set(VAVIRAVE_INSTALL_GSTREAMER_DIR ${CMAKE_INSTALL_LIBDIR}/gstreamer-1.0)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_get_variable(gst_prefix gstreamer-1.0 prefix)
  pkg_get_variable(gst_pluginsdir gstreamer-1.0 pluginsdir)
  if(gst_prefix AND gst_pluginsdir)
    cmake_path(IS_PREFIX gst_prefix "${gst_pluginsdir}" NORMALIZE gst_pluginsdir_in_prefix)
    if(gst_pluginsdir_in_prefix)
      cmake_path(RELATIVE_PATH gst_pluginsdir BASE_DIRECTORY "${gst_prefix}"
        OUTPUT_VARIABLE VAVIRAVE_INSTALL_GSTREAMER_DIR)
    endif()
  endif()
endif()

install(TARGETS vavirave RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
install(FILES ${VAVIRAVE_GENERATED_DIR}/doc/vavirave.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT documentation)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT documentation)
# The Windows package, where `make win32` has built it.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/build/vavirave-windows/ DESTINATION ${VAVIRAVE_INSTALL_WINDOWS_DIR}
        USE_SOURCE_PERMISSIONS OPTIONAL COMPONENT windows)
