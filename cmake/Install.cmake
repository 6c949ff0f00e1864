# SPDX-License-Identifier: AGPL-3.0-or-later
# Installs the programs in an FHS layout under CMAKE_INSTALL_PREFIX, laid out as
# the build tree is: programs in bin/, their libraries and helper programs in
# lib/pelquin/, their data in share/pelquin/ (platform::ProgramLibraryFolder and
# ProgramDataFolder find them from the programs' folder). `cpack -G DEB` in a
# build tree configured with the prefix /usr packs them (scripts/package).

# Fixed names: the programs find these folders from bin/ by this rule alone.
set(PQ_INSTALL_PRIVATE_LIBDIR lib/pelquin)
set(PQ_INSTALL_DATADIR ${CMAKE_INSTALL_DATAROOTDIR}/pelquin)
set(PQ_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/pelquin-writer)
# Where CUPS looks for backends and systemd for user units, under the prefix
# (Debian's folders with the prefix /usr).
set(PQ_INSTALL_CUPS_BACKENDDIR lib/cups/backend CACHE STRING "CUPS backend folder, under the prefix")
set(PQ_INSTALL_USER_UNITDIR lib/systemd/user CACHE STRING "systemd user unit folder, under the prefix")

# The programs reach their libraries from wherever the tree is installed; the
# UNO clients keep the link-time path to LibreOffice's program folder.
# Everything the package holds, built by `--target pq_install_files` (scripts/package
# builds only that, not the tests).
add_custom_target(pq_install_files)
set(_programs pelquin pelquin-window pqremove pqclose)
foreach(_t IN LISTS _programs ITEMS pqbridge pqgsjob pq_suite_scans pelquin-backend)
  if(TARGET ${_t})
    add_dependencies(pq_install_files ${_t})
  endif()
endforeach()
foreach(_t IN LISTS _programs)
  if(TARGET ${_t})
    set_target_properties(${_t} PROPERTIES INSTALL_RPATH "$ORIGIN/../${PQ_INSTALL_PRIVATE_LIBDIR}")
    install(TARGETS ${_t} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(TARGETS pqbridge LIBRARY DESTINATION ${PQ_INSTALL_PRIVATE_LIBDIR} NAMELINK_SKIP)
install(TARGETS pqgsjob RUNTIME DESTINATION ${PQ_INSTALL_PRIVATE_LIBDIR})
if(TARGET pq_suite_scans)
  install(TARGETS pq_suite_scans LIBRARY DESTINATION ${PQ_INSTALL_PRIVATE_LIBDIR} NAMELINK_SKIP)
  # Installing rewrites its run path (and a packager may strip it): the record
  # must describe the installed file, so it is written anew after it.
  install(CODE "execute_process(COMMAND \${CMAKE_COMMAND}
      -DFILE=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PQ_INSTALL_PRIVATE_LIBDIR}/$<TARGET_FILE_NAME:pq_suite_scans>
      -P ${PROJECT_SOURCE_DIR}/cmake/RecordFile.cmake COMMAND_ERROR_IS_FATAL ANY)")
endif()

install(DIRECTORY ${PQ_DATA_OUTPUT_DIRECTORY}/Macros DESTINATION ${PQ_INSTALL_DATADIR})
install(FILES platform/drivers/pdfprn.ppd DESTINATION ${PQ_INSTALL_DATADIR})

# CUPS runs a backend as root only when nobody but its owner may run it.
if(TARGET pelquin-backend)
  install(TARGETS pelquin-backend RUNTIME DESTINATION ${PQ_INSTALL_CUPS_BACKENDDIR}
          PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/dist/pelquin-watch.service)
  install(FILES dist/pelquin-watch.service DESTINATION ${PQ_INSTALL_USER_UNITDIR})
endif()

# The desktop's menu and "Open with" list, the icon, the software centre's entry.
install(FILES dist/pelquin.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES dist/pelquin.svg DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
install(FILES dist/pelquin-48.png DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/48x48/apps
        RENAME pelquin.png)
install(FILES dist/org.pelquin.writer.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

# Manual pages and the change log, compressed as Debian wants them.
foreach(_page pelquin pelquin-window pqremove pqclose)
  list(APPEND _gz_sources ${PROJECT_SOURCE_DIR}/doc/man/${_page}.1)
  list(APPEND _gz_outputs ${PROJECT_BINARY_DIR}/dist/${_page}.1.gz)
endforeach()
list(APPEND _gz_sources ${PROJECT_SOURCE_DIR}/doc/man/pelquin-backend.8)
list(APPEND _gz_outputs ${PROJECT_BINARY_DIR}/dist/pelquin-backend.8.gz)
list(APPEND _gz_sources ${PROJECT_SOURCE_DIR}/dist/changelog)
list(APPEND _gz_outputs ${PROJECT_BINARY_DIR}/dist/changelog.gz)
foreach(_src _out IN ZIP_LISTS _gz_sources _gz_outputs)
  add_custom_command(OUTPUT ${_out}
    COMMAND gzip -9nc ${_src} > ${_out}
    DEPENDS ${_src} VERBATIM)
endforeach()
add_custom_target(pq_dist_files ALL DEPENDS ${_gz_outputs})
add_dependencies(pq_install_files pq_dist_files)
# pelquin.ini(5) is written from the settings key table (settings/manual).
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/dist/pelquin.ini.5.gz
  COMMAND gzip -9nc ${PQ_INI_MANUAL} > ${PROJECT_BINARY_DIR}/dist/pelquin.ini.5.gz
  DEPENDS ${PQ_INI_MANUAL} pq_ini_manual_page VERBATIM)
add_custom_target(pq_dist_manual5 ALL DEPENDS ${PROJECT_BINARY_DIR}/dist/pelquin.ini.5.gz)
add_dependencies(pq_install_files pq_dist_manual5)
install(FILES ${PROJECT_BINARY_DIR}/dist/pelquin.ini.5.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
install(FILES ${PROJECT_BINARY_DIR}/dist/pelquin-backend.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
list(FILTER _gz_outputs INCLUDE REGEX "\\.1\\.gz$")
install(FILES ${_gz_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/dist/changelog.gz README.md DESTINATION ${PQ_INSTALL_DOCDIR})

# The copyright file: the third parties' summary, then our licence's full text
# (it is not among Debian's common licences), indented as that format wants.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE _licence)
string(REGEX REPLACE "\n+$" "" _licence "${_licence}")
string(REPLACE "\n" ";" _lines "${_licence}")
set(_indented "")
foreach(_line IN LISTS _lines)
  if(_line STREQUAL "")
    string(APPEND _indented " .\n")
  else()
    string(APPEND _indented " ${_line}\n")
  endif()
endforeach()
file(READ ${PROJECT_SOURCE_DIR}/dist/copyright _copyright)
file(WRITE ${PROJECT_BINARY_DIR}/dist/copyright "${_copyright}\nLicense: AGPL-3+\n${_indented}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE dist/copyright)
install(FILES ${PROJECT_BINARY_DIR}/dist/copyright DESTINATION ${PQ_INSTALL_DOCDIR})

# Tags of Debian's package checker that do not apply, each with its reason.
install(FILES dist/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME pelquin-writer)

# ---- The Debian package ----
# The version is the one the programs report: read from the generated header.
file(STRINGS ${PROJECT_BINARY_DIR}/generated/Product.h _version_line REGEX "kProductVersion = ")
string(REGEX REPLACE ".*kProductVersion = \"([^\"]+)\".*" "\\1" PQ_PACKAGE_VERSION "${_version_line}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelquin-writer)
set(CPACK_PACKAGE_VERSION ${PQ_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "Pelquin Writer")
set(CPACK_PACKAGE_CONTACT "Pelquin Writer maintainers <maintainers@users.noreply.c-seed-dbff3e97.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PostScript and office documents to PDF through Ghostscript")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Pelquin Writer turns PostScript files, and Writer, Calc and Impress
documents printed through LibreOffice, into PDF files with Ghostscript's
library and Distiller-style job options: compatibility level, resolution,
image compression and downsampling, font embedding and colour conversion.
It adds bookmarks, links, document information and the opening view, and
offers a main window with settings files as well as a command line for
unattended conversion.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# Libraries the programs link come from dpkg-shlibdeps; Ghostscript's and CUPS's
# are opened at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Our own libraries, in the staged tree (dpkg-shlibdeps runs at its root).
string(REGEX REPLACE "^/" "" _staged_private "${CMAKE_INSTALL_PREFIX}/${PQ_INSTALL_PRIVATE_LIBDIR}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${_staged_private})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgs10, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libreoffice-writer, libreoffice-calc, libreoffice-impress, libcups2, xdg-utils, fonts-droid-fallback")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
include(CPack)
