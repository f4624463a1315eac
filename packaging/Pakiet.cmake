# The Debian package trelix_<version>_amd64.deb, made by `cpack -G DEB` in
# the build folder (after the build). Included by the top CMakeLists.txt
# after every target is known.
#
#   /usr/bin/trelix               the start script (packaging/trelix.sh)
#   /usr/bin/trelix-mkdb          the database creator
#   /usr/lib/trelix/trelix        the program; its folder is the installation
#                                 value Path, where it loads libTrelix01.so
#                                 from and finds its print templates
#   /usr/lib/trelix/*.html        links to the templates in /usr/share/trelix
#   /usr/share/trelix/            the templates and the delivered database
#   /usr/share/doc/trelix/        the user manual (podrecznik.html)
# The maintainer scripts (packaging/deb) make /var/lib/trelix, the group
# "trelix" and /etc/xdg/Velgora/Trelix.conf.

include(GNUInstallDirs)
set(pakiet ${CMAKE_BINARY_DIR}/pakiet)
set(pakiet_zrodla ${CMAKE_SOURCE_DIR}/packaging)
file(MAKE_DIRECTORY ${pakiet})
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(TRELIX_PAKIET_OPIEKUN "Velgora <trelix@velgora.example>" CACHE STRING
    "Maintainer of the Debian package (name <address>)")

# The delivered database: what trelix-mkdb writes without demo records (the
# schema, the dictionaries and the demo workshop's profile with its four
# logins), made with a lock folder of the build's own.
add_custom_command(OUTPUT ${pakiet}/trelix.fdb
  COMMAND ${CMAKE_COMMAND} -E rm -f ${pakiet}/trelix.fdb
  COMMAND ${CMAKE_COMMAND} -E make_directory ${pakiet}/fblock
  COMMAND ${CMAKE_COMMAND} -E env FIREBIRD_LOCK=${pakiet}/fblock
          $<TARGET_FILE:trelix-mkdb> ${pakiet}/trelix.fdb
  DEPENDS trelix-mkdb
  COMMENT "Delivered database for the package")

# Manual pages and the changelog, compressed as Debian wants them.
configure_file(${pakiet_zrodla}/changelog.in ${pakiet}/changelog @ONLY)
set(pakiet_gz)
foreach(plik ${pakiet_zrodla}/trelix.1 ${pakiet_zrodla}/trelix-mkdb.1 ${pakiet}/changelog)
  get_filename_component(nazwa ${plik} NAME)
  add_custom_command(OUTPUT ${pakiet}/${nazwa}.gz
    COMMAND gzip -9n -c ${plik} > ${pakiet}/${nazwa}.gz
    DEPENDS ${plik})
  list(APPEND pakiet_gz ${pakiet}/${nazwa}.gz)
endforeach()

# The user manual as one HTML file with its pictures inside (pandoc).
find_program(PANDOC pandoc)
set(podrecznik_md ${CMAKE_SOURCE_DIR}/docs/podrecznik.md)
set(podrecznik_html)
if(PANDOC AND EXISTS ${podrecznik_md})
  file(GLOB zrzuty CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/zrzuty/*.png)
  set(podrecznik_html ${pakiet}/podrecznik.html)
  add_custom_command(OUTPUT ${podrecznik_html}
    COMMAND ${PANDOC} --standalone --self-contained --toc --toc-depth=1
            --metadata lang=pl --resource-path=${CMAKE_SOURCE_DIR}/docs
            -o ${podrecznik_html} ${podrecznik_md}
    DEPENDS ${podrecznik_md} ${zrzuty}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/docs
    COMMENT "User manual docs/podrecznik.md to HTML")
endif()
add_custom_target(trelix_pakiet_pliki ALL
  DEPENDS ${pakiet}/trelix.fdb ${pakiet_gz} ${podrecznik_html})

# The program folder: the program, the migration library, the templates.
install(TARGETS trelix RUNTIME DESTINATION lib/trelix)
install(TARGETS Trelix01 LIBRARY DESTINATION lib/trelix
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(TARGETS trelix-mkdb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${pakiet_zrodla}/trelix.sh DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME trelix)
foreach(s DIM.html KontrP.html)
  install(FILES ${CMAKE_SOURCE_DIR}/src/print/templates/${s} DESTINATION share/trelix)
  file(CREATE_LINK ../../share/trelix/${s} ${pakiet}/${s} SYMBOLIC)
  install(FILES ${pakiet}/${s} DESTINATION lib/trelix)
endforeach()
install(FILES ${pakiet}/trelix.fdb DESTINATION share/trelix)

install(FILES ${pakiet_zrodla}/trelix.desktop DESTINATION share/applications)
install(FILES ${pakiet_zrodla}/pl.velgora.trelix.metainfo.xml DESTINATION share/metainfo)
install(FILES ${pakiet_zrodla}/trelix.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${pakiet}/trelix.1.gz ${pakiet}/trelix-mkdb.1.gz DESTINATION share/man/man1)
install(FILES ${pakiet_zrodla}/copyright ${pakiet}/changelog.gz DESTINATION share/doc/trelix)
if(podrecznik_html)
  install(FILES ${podrecznik_html} DESTINATION share/doc/trelix)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trelix)
set(CPACK_PACKAGE_VENDOR Velgora)
set(CPACK_PACKAGE_CONTACT "${TRELIX_PAKIET_OPIEKUN}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "installation documentation of LPG conversions")
# CPack puts the summary first and indents every line; an empty line becomes
# the paragraph separator " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Trelix keeps the installation documentation of every LPG (autogas)
conversion of a workshop: the owner, the vehicle, the installed components
with their type-approval numbers, the tanks, the emission measurements and
the fitter. It checks a documentation for completeness, numbers it, sends
it to the central service, prints the documentation and the installation
control card, and backs the database up into a password-protected archive.

The records live in a Firebird 3 database: embedded on the workstation
(/var/lib/trelix, shared by the group trelix) or on a Firebird server.
The user interface is in Polish.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# gbak and gfix for the backup, the embedded engine, the fonts every Polish
# letter is drawn with, addgroup for the postinst.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "firebird3.0-utils, firebird3.0-server-core, fonts-dejavu-core, adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${pakiet_zrodla}/deb/postinst ${pakiet_zrodla}/deb/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
