# Installing and the Debian package. `cpack -G DEB` in the build folder
# (scripts/package.sh) installs into a staging tree under /usr and packs it:
# the four commands in bin (no RPATH: CMake removes the build tree's at
# install), what the program ships read-only in share/quillmere (the layout
# rule, src/shell/program_folders.h, finds it beside bin), the menu entry,
# the icons, the AppStream metadata and the manual pages. The package's
# dependencies are computed from the binaries by dpkg-shlibdeps.
include(GNUInstallDirs)

find_program(QM_RSVG_CONVERT NAMES rsvg-convert REQUIRED)
find_program(QM_GZIP NAMES gzip REQUIRED)
set(QM_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(QM_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)
set(QM_APPSTREAM_ID org.example.quillmere)

# The icon's PNG sizes, rendered from the one drawing; the manual pages and
# the changelog compressed as Debian keeps them (no time stamp in the gzip).
set(QM_ICON_SIZES 16 24 32 48 64 128 256)
set(QM_PACKAGING_FILES)
foreach(size ${QM_ICON_SIZES})
  set(png ${QM_PACKAGING_OUT}/icons/${size}x${size}/quillmere.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QM_PACKAGING_OUT}/icons/${size}x${size}
    COMMAND ${QM_RSVG_CONVERT} -w ${size} -h ${size} ${QM_PACKAGING_DIR}/quillmere.svg -o ${png}
    DEPENDS ${QM_PACKAGING_DIR}/quillmere.svg
    VERBATIM)
  list(APPEND QM_PACKAGING_FILES ${png})
endforeach()
set(QM_COMMANDS quillmere quillmere-contacts quillmere-key lunar-table)
foreach(command ${QM_COMMANDS})
  set(page ${QM_PACKAGING_OUT}/man/${command}.1.gz)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QM_PACKAGING_OUT}/man
    COMMAND sh -c "${QM_GZIP} -9n -c ${QM_PACKAGING_DIR}/man/${command}.1 > ${page}"
    DEPENDS ${QM_PACKAGING_DIR}/man/${command}.1
    VERBATIM)
  list(APPEND QM_PACKAGING_FILES ${page})
endforeach()
set(QM_CHANGELOG ${QM_PACKAGING_OUT}/changelog.gz)
add_custom_command(OUTPUT ${QM_CHANGELOG}
  COMMAND sh -c "${QM_GZIP} -9n -c ${QM_PACKAGING_DIR}/changelog > ${QM_CHANGELOG}"
  DEPENDS ${QM_PACKAGING_DIR}/changelog
  VERBATIM)
list(APPEND QM_PACKAGING_FILES ${QM_CHANGELOG})
add_custom_target(packaging_files ALL DEPENDS ${QM_PACKAGING_FILES})

# Installing builds nothing itself: scripts/package.sh builds what the
# package holds (not the tests and benchmarks) before cpack installs it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(QM_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/quillmere)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS ${QM_COMMANDS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${QM_PROGRAM_DIR}/pictures DESTINATION ${QM_SHARE_DIR})
install(FILES ${QM_PROGRAM_DIR}/data/jbqk1.grd ${QM_PROGRAM_DIR}/data/ysz.grd DESTINATION ${QM_SHARE_DIR}/data)
install(DIRECTORY ${QM_PROGRAM_DIR}/data1 DESTINATION ${QM_SHARE_DIR} FILES_MATCHING PATTERN "*.edb")
install(FILES ${QM_PACKAGING_DIR}/quillmere.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QM_PACKAGING_DIR}/${QM_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QM_PACKAGING_DIR}/quillmere.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${QM_ICON_SIZES})
  install(FILES ${QM_PACKAGING_OUT}/icons/${size}x${size}/quillmere.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
foreach(command ${QM_COMMANDS})
  install(FILES ${QM_PACKAGING_OUT}/man/${command}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES ${QM_PACKAGING_DIR}/copyright ${QM_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillmere)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quillmere developers <quillmere@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal information manager with a Chinese user interface")
set(CPACK_PACKAGE_DESCRIPTION [=[
Quillmere keeps one person's address book, mail, diary and accounts, with
a Chinese user interface:
 - an address book with photos, categories, pinyin name search, printing,
   birthday reminders and vCard and CSV import and export;
 - an e-mail client that retrieves over POP3 and sends over SMTP, both
   with TLS and checked certificates;
 - a diary, an income-and-expense journal with monthly charts, and a name
   analysis window with a lunar calendar.
Every data file is encrypted with the login password (SQLCipher). Each
user of the computer keeps their own data in ~/.local/share/quillmere.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://quillmere.example.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
