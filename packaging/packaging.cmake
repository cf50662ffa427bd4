# The Debian package (`make package` → build/lumvo_<version>_amd64.deb): the program, its desktop
# entry, the application/ofd type, the icons, the AppStream metadata, the manual page and the
# notices, installed under /usr; dependencies computed from the program file.
include(GNUInstallDirs)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GZIP gzip REQUIRED)

set(PKG_SRC ${CMAKE_SOURCE_DIR}/packaging)
set(PKG_GEN ${CMAKE_BINARY_DIR}/packaging)
set(LUMVO_APP_ID com.brivan.ofdviewer)
# The release date of the metadata and the manual: today, or SOURCE_DATE_EPOCH for a reproducible build.
string(TIMESTAMP LUMVO_RELEASE_DATE "%Y-%m-%d" UTC)

configure_file(${PKG_SRC}/lumvo.metainfo.xml.in ${PKG_GEN}/${LUMVO_APP_ID}.metainfo.xml @ONLY)
configure_file(${PKG_SRC}/lumvo.1.in ${PKG_GEN}/lumvo.1 @ONLY)

# --- the icons: every hicolor size drawn from the one SVG drawing of the logo
set(LUMVO_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(LUMVO_ICONS)
foreach(size ${LUMVO_ICON_SIZES})
  set(png ${PKG_GEN}/icons/${size}x${size}/lumvo.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PKG_GEN}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${PKG_SRC}/lumvo.svg
    DEPENDS ${PKG_SRC}/lumvo.svg
    VERBATIM)
  list(APPEND LUMVO_ICONS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# --- the manual page, compressed as Debian keeps them (gzip -9n: no name, no time stamp)
set(MAN_GZ ${PKG_GEN}/man/lumvo.1.gz)
add_custom_command(OUTPUT ${MAN_GZ}
  COMMAND ${CMAKE_COMMAND} -E copy ${PKG_GEN}/lumvo.1 ${PKG_GEN}/man/lumvo.1
  COMMAND ${GZIP} -9nf ${PKG_GEN}/man/lumvo.1
  DEPENDS ${PKG_GEN}/lumvo.1
  VERBATIM)
add_custom_target(package_files ALL DEPENDS ${LUMVO_ICONS} ${MAN_GZ})

# --- what the package installs
install(TARGETS lumvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PKG_SRC}/lumvo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PKG_SRC}/lumvo-ofd.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${PKG_SRC}/lumvo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PKG_GEN}/${LUMVO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(PDFJS ${CMAKE_SOURCE_DIR}/node_modules/pdfjs-dist)
install(FILES ${PKG_SRC}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PDFJS}/cmaps/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME pdfjs-cmaps.LICENSE)
install(FILES ${PDFJS}/standard_fonts/LICENSE_FOXIT DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME foxit-fonts.LICENSE)
install(FILES ${PDFJS}/standard_fonts/LICENSE_LIBERATION DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME liberation-fonts.LICENSE)

# --- the Debian package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "The Lumvo developers <maintainers@users.noreply.c-seed-aaaf88dc.example>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, shared-mime-info, desktop-file-utils")
# It opens PDF files too, as other viewers that provide this do.
set(CPACK_DEBIAN_PACKAGE_PROVIDES "pdf-viewer")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "reader for OFD and PDF documents
Lumvo opens fixed-layout documents: OFD files (GB/T 33190-2016), the format of
Chinese electronic invoices, contracts and official papers, and PDF files.
It pages, zooms and turns pages, follows the outline and the thumbnails, keeps
several documents in tabs, and exports pages as PNG images or documents as PDF.
The interface is in Simplified Chinese.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PKG_SRC}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
