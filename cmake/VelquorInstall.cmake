# Installation on Linux, with GNUInstallDirs: each program's binary and manual
# page and, for a program with a window, its desktop entry, icon and AppStream
# metadata, all from dist/linux/ and named after the program or its
# application id. velquor_install_program is the one place per program.
include(GNUInstallDirs)

# The package's name, also the folder of its documents.
set(VELQUOR_PACKAGE_NAME velquor-mix-demo)
# Who makes the product (the packages' vendor, the programs' company).
set(VELQUOR_VENDOR "The Velquor Mixer Demo developers")
# Who answers for the packages (and sends the source of what they bundle).
set(VELQUOR_CONTACT "Velquor Mixer Demo maintainers <maintainers@users.noreply.c-seed-b32a3286.example>")
# The date of this version, for the manual pages, the metadata and the changelog.
set(VELQUOR_RELEASE_DATE 2026-12-22)
set(VELQUOR_DIST_DIR ${PROJECT_SOURCE_DIR}/dist/linux)
set(VELQUOR_DIST_BUILD_DIR ${CMAKE_BINARY_DIR}/dist)
include(${CMAKE_CURRENT_LIST_DIR}/VelquorNotices.cmake)

# Compresses Source (a file of the build tree) into Source.gz the way Debian
# wants manual pages and changelogs: gzip -9, without name or time stamp.
function(velquor_gzip_file Source)
  get_filename_component(Name ${Source} NAME)
  add_custom_command(OUTPUT ${Source}.gz
    COMMAND gzip -9nf -k ${Source}
    DEPENDS ${Source}
    COMMENT "Compressing ${Name}")
  add_custom_target(velquor_gzip_${Name} ALL DEPENDS ${Source}.gz)
endfunction()

# velquor_install_program(<target> [APP_ID <id>])
# Installs <target> to bin/ and dist/linux/<target>.1.in, configured with the
# version and date, as its manual page. With APP_ID: <id>.desktop,
# <id>.svg and <id>.metainfo.xml.in from dist/linux/ as well.
function(velquor_install_program Target)
  cmake_parse_arguments(ARG "" "APP_ID" "" ${ARGN})
  install(TARGETS ${Target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  set(Page ${VELQUOR_DIST_BUILD_DIR}/${Target}.1)
  configure_file(${VELQUOR_DIST_DIR}/${Target}.1.in ${Page} @ONLY)
  velquor_gzip_file(${Page})
  install(FILES ${Page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  if(ARG_APP_ID)
    set(Metainfo ${VELQUOR_DIST_BUILD_DIR}/${ARG_APP_ID}.metainfo.xml)
    configure_file(${VELQUOR_DIST_DIR}/${ARG_APP_ID}.metainfo.xml.in ${Metainfo} @ONLY)
    install(FILES ${VELQUOR_DIST_DIR}/${ARG_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${VELQUOR_DIST_DIR}/${ARG_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES ${Metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  endif()
endfunction()

# The package's documents: who holds the copyright and under which licence,
# what changed, and the notices of what the Windows packages bundle.
function(velquor_install_documents)
  set(Changelog ${VELQUOR_DIST_BUILD_DIR}/changelog)
  configure_file(${VELQUOR_DIST_DIR}/changelog.in ${Changelog} @ONLY)
  velquor_gzip_file(${Changelog})
  install(FILES ${VELQUOR_DIST_DIR}/copyright ${Changelog}.gz ${VELQUOR_NOTICES}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${VELQUOR_PACKAGE_NAME})
endfunction()
