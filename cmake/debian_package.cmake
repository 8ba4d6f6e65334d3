# `make deb`: the Debian package (CPack's DEB generator) of the tool, its
# manual page, the GStreamer plugin in the multiarch plugin folder, and the
# README and licence in /usr/share/doc/vavirave, with the Depends that
# dpkg-shlibdeps finds. What Debian wants otherwise than `make install`
# (a compressed manual page and changelog, the licence named "copyright")
# is the component "deb", which only the package installs.
set(deb_files ${CMAKE_BINARY_DIR}/deb)
# The package's Maintainer field; whoever publishes the package sets their own.
set(VAVIRAVE_DEB_MAINTAINER "the vavirave authors <vavirave@example.org>" CACHE STRING
    "Maintainer of the Debian package: Name <address>")
string(TIMESTAMP deb_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian_changelog.in ${deb_files}/changelog @ONLY)
add_custom_command(OUTPUT ${deb_files}/vavirave.1.gz ${deb_files}/changelog.gz
  COMMAND gzip -9n -c ${VAVIRAVE_GENERATED_DIR}/doc/vavirave.1 > ${deb_files}/vavirave.1.gz
  COMMAND gzip -9n -c ${deb_files}/changelog > ${deb_files}/changelog.gz
  DEPENDS ${VAVIRAVE_GENERATED_DIR}/doc/vavirave.1 ${deb_files}/changelog
  VERBATIM)
add_custom_target(vavirave_deb_files DEPENDS ${deb_files}/vavirave.1.gz ${deb_files}/changelog.gz)
install(FILES ${deb_files}/vavirave.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${deb_files}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright
        COMPONENT deb EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vavirave)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS
  ${CMAKE_BINARY_DIR} vavirave tool /
  ${CMAKE_BINARY_DIR} vavirave gstreamer /
  ${CMAKE_BINARY_DIR} vavirave deb /)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT ${VAVIRAVE_DEB_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "zyuv video codec: converter tool and GStreamer plugin")
# CPack puts the summary on the first line and indents the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "vavirave reads and writes AVI files whose video is zyuv (or ZUDA), in its
three variants (Truncated, Packed, Compressed). The vavirave command encodes
pictures and AVI files, decodes them to uncompressed AVI, BMP, PNG or Y4M,
inspects them, and plays them. The GStreamer plugin lets every
GStreamer program (gst-play-1.0, the desktop's video player, pipelines)
open these files with their sound.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# decodebin and videoconvert, which a player needs around the plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS gstreamer1.0-plugins-base)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
