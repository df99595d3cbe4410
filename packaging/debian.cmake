# The Debian package of the desktop game (docs/packaging.md), included by the
# top-level CMakeLists.txt when CRADLE_PACKAGE is on: a manual page made from
# --help, the AppStream metadata, the files every Debian package carries in
# /usr/share/doc, and CPack's DEB generator, which `cpack` in the build
# folder runs.
set(CRADLE_MAINTAINER "The Cradle developers <cradle@example.org>" CACHE STRING
    "The package's maintainer, as Name <address>")
set(CRADLE_HOMEPAGE "https://cradle.example.org/" CACHE STRING "The game's home page")
set(CRADLE_SCREENSHOTS_URL "${CRADLE_HOMEPAGE}screenshots" CACHE STRING
    "Where docs/screenshots/ is published, for the AppStream metadata")
find_program(CRADLE_HELP2MAN help2man REQUIRED)
find_program(CRADLE_GZIP gzip REQUIRED)

# Dated at the release, not at the build, so that two builds give the same files.
execute_process(COMMAND date -u -d "${CRADLE_RELEASE_DATE} 12:00" +%s
                OUTPUT_VARIABLE CRADLE_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u -R -d "@${CRADLE_RELEASE_EPOCH}"
                OUTPUT_VARIABLE CRADLE_RELEASE_TIME OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

set(CRADLE_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package-files)
set(CRADLE_MANUAL ${CRADLE_PACKAGE_FILES}/cradle.6)
add_custom_command(OUTPUT ${CRADLE_MANUAL}.gz
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CRADLE_RELEASE_EPOCH}
          ${CRADLE_HELP2MAN} --no-info --section 6 --source "Cradle ${PROJECT_VERSION}" --manual "Games"
          --name "a children's game about caring for a mother and her newborn baby"
          --output ${CRADLE_MANUAL} $<TARGET_FILE:cradle>
  COMMAND ${CRADLE_GZIP} -9nf ${CRADLE_MANUAL}
  DEPENDS cradle
  COMMENT "Making the manual page from cradle --help"
  VERBATIM)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CRADLE_PACKAGE_FILES}/changelog @ONLY)
add_custom_command(OUTPUT ${CRADLE_PACKAGE_FILES}/changelog.gz
  COMMAND ${CRADLE_GZIP} -9nkf ${CRADLE_PACKAGE_FILES}/changelog
  DEPENDS ${CRADLE_PACKAGE_FILES}/changelog
  VERBATIM)
add_custom_target(package_files ALL DEPENDS ${CRADLE_MANUAL}.gz ${CRADLE_PACKAGE_FILES}/changelog.gz)
configure_file(${CMAKE_CURRENT_LIST_DIR}/com.cradle.game.metainfo.xml.in
               ${CRADLE_PACKAGE_FILES}/com.cradle.game.metainfo.xml @ONLY)

install(FILES ${CRADLE_MANUAL}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CRADLE_PACKAGE_FILES}/com.cradle.game.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CRADLE_PACKAGE_FILES}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/cradle)
# The user guides `cradle --help` and the manual page name, beside them.
install(FILES ${CMAKE_SOURCE_DIR}/docs/desktop.md ${CMAKE_SOURCE_DIR}/docs/automation.md
              ${CMAKE_SOURCE_DIR}/docs/recording.md ${CMAKE_SOURCE_DIR}/docs/monkey.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/cradle)
target_compile_definitions(cradle_automation PRIVATE
                           CRADLE_GUIDES_FOLDER="${CMAKE_INSTALL_FULL_DATADIR}/doc/cradle")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cradle)
set(CPACK_PACKAGE_VENDOR "The Cradle developers")
set(CPACK_PACKAGE_CONTACT "${CRADLE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "children's game about caring for a mother and her newborn baby")
# Lines of Debian's extended description: at most 80 characters each.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "In nine little levels the child feeds the mother, dresses her, gives her a"
  "spa treatment, tidies up and runs the check-up before the birth, then cares"
  "for the baby, feeds it, plays with it and puts it to sleep. A tapping hand"
  "and an arrow show each step; there is nothing to read and no way to fail."
  "The desktop game shows no advertisements.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CRADLE_HOMEPAGE}")
# The libraries it links, found by dpkg-shlibdeps; the overlays' font is read
# at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-dejavu-core)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
