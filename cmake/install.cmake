# Installation and the Debian package.
#
#   make install [PREFIX=/usr/local] [DESTDIR=...]   (cmake --install build)
#   make package                                      (partikum_<version>_<arch>.deb)
#
# Every destination is relative to the prefix, so that the prefix may be
# chosen at install time (cmake --install --prefix) and the package puts
# everything under /usr. The installed program finds its manual in
# ../share/partikum/ from its own folder.
include(GNUInstallDirs)

set(PARTIKUM_DATADIR ${CMAKE_INSTALL_DATADIR}/partikum)

install(TARGETS partikum-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(PARTIKUM_GUI)
  install(TARGETS partikum RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The manual with its pictures, and the prepared examples.
file(GLOB PARTIKUM_MANUAL_FILES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/doc/*.html ${CMAKE_SOURCE_DIR}/doc/*.png ${CMAKE_SOURCE_DIR}/doc/*.jpg
  ${CMAKE_SOURCE_DIR}/doc/*.gif ${CMAKE_SOURCE_DIR}/doc/*.svg ${CMAKE_SOURCE_DIR}/doc/*.css)
install(FILES ${PARTIKUM_MANUAL_FILES} DESTINATION ${PARTIKUM_DATADIR})
if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/examples)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${PARTIKUM_DATADIR}/examples)
endif()

# The desktop entry, its metainfo (with the release of this version) and the
# icon: the drawing in SVG and PNG renderings of it, made at build time.
set(PARTIKUM_RELEASE_DATE ${PROJECT_VERSION_MAJOR}-${PROJECT_VERSION_MINOR}-01)
configure_file(${CMAKE_SOURCE_DIR}/data/partikum.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/data/partikum.metainfo.xml @ONLY)
install(FILES ${CMAKE_SOURCE_DIR}/data/partikum.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/data/partikum.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/data/partikum.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(PARTIKUM_ICON_PNGS)
foreach(px 48 128 256)
  set(png ${CMAKE_BINARY_DIR}/data/icons/${px}x${px}/partikum.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data/icons/${px}x${px}
    COMMAND ${RSVG_CONVERT} -w ${px} -h ${px} -o ${png} ${CMAKE_SOURCE_DIR}/data/partikum.svg
    DEPENDS ${CMAKE_SOURCE_DIR}/data/partikum.svg
    COMMENT "Icon ${px}x${px}" VERBATIM)
  list(APPEND PARTIKUM_ICON_PNGS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${px}x${px}/apps)
endforeach()

# The manual pages, with the version, compressed as Debian keeps them.
set(PARTIKUM_MAN_PAGES)
foreach(page partikum partikum-batch)
  configure_file(${CMAKE_SOURCE_DIR}/doc/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  set(gz ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND sh -c "gzip -9 -n -c '${CMAKE_BINARY_DIR}/man/${page}.1' > '${gz}'"
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page}.1
    COMMENT "Manual page ${page}.1" VERBATIM)
  list(APPEND PARTIKUM_MAN_PAGES ${gz})
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The licence of everything the package carries, in Debian's machine-readable
# format, and the release notes in Debian's changelog format (compressed, as
# Debian keeps them; its newest entry is this version).
install(FILES ${CMAKE_SOURCE_DIR}/data/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(PARTIKUM_CHANGELOG ${CMAKE_BINARY_DIR}/data/changelog.gz)
add_custom_command(OUTPUT ${PARTIKUM_CHANGELOG}
  COMMAND sh -c "gzip -9 -n -c '${CMAKE_SOURCE_DIR}/data/debian/changelog' > '${PARTIKUM_CHANGELOG}'"
  DEPENDS ${CMAKE_SOURCE_DIR}/data/debian/changelog
  COMMENT "Changelog" VERBATIM)
install(FILES ${PARTIKUM_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})

add_custom_target(partikum_data ALL DEPENDS ${PARTIKUM_ICON_PNGS} ${PARTIKUM_MAN_PAGES} ${PARTIKUM_CHANGELOG})

# The Debian package: make package (cpack -G DEB in the build folder).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME partikum)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "PARTIKUM")
set(CPACK_PACKAGE_CONTACT "PARTIKUM maintainers <maintainers@partikum.example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "statistical mechanics of 2D disks for teaching, live")
# The long description; CPack puts the summary above it as the synopsis.
set(CPACK_PACKAGE_DESCRIPTION "PARTIKUM simulates up to 3000 disks in a square box (Lennard-Jones and other
pair potentials, soft walls, gravity, box, slit or periodic boundaries) by
Monte Carlo or molecular dynamics with thermostats and barostats, shows them
live and records block averages with standard errors to text and CSV files.
Seventeen prepared systems range from a gas to crystals with defects.

This package holds the window (partikum), the headless runner
(partikum-batch), the Python module partikum with examples, the manual, the
desktop entry and the manual pages.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# No Homepage field: the project has no web address of its own; the manual
# travels with the package (share/partikum/partikum.html).
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)   # the libraries, computed; added to what follows
if(PARTIKUM_PYTHON)
  # The module is built for this one Python version and reads arrays with numpy.
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)$" _ "${PARTIKUM_PYTHON_VERSION}")
  math(EXPR next_minor "${CMAKE_MATCH_2} + 1")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "python3 (>= ${PARTIKUM_PYTHON_VERSION}), python3 (<< ${CMAKE_MATCH_1}.${next_minor}), python3-numpy")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-pandas, python3-matplotlib")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/data/debian/prerm)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
