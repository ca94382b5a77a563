# Installation and the Debian package.
#
# 1. `cmake --install` puts the two programs in bin/, the window's
#    listening-file module in lib/telvaro/ and everything else under
#    share/: the sample material (share/telvaro/data), the desktop entry, the
#    icon, the AppStream metadata, the manual pages, the bash completion of
#    telvaro-cw and the copyright and changelog files.
# 2. The window reads its practice material from its current directory, so
#    the desktop entry's Path= names the installed sample material. The entry
#    is written at install time, when the prefix really installed to is known:
#    `cmake --install --prefix DIR` gives DIR/share/telvaro/data, and cpack,
#    which installs with DESTDIR and the package's prefix, gives
#    /usr/share/telvaro/data.
# 3. telvaro-cw(1) is made at build time by help2man from `telvaro-cw --help`
#    and `--version`, so the page lists exactly the options the program has;
#    telvaro(1) is written by hand. Both are installed gzipped.
# 4. `cpack -G DEB` (in a Release build folder) packs the installed tree as
#    telvaro_<version>_<arch>.deb; dpkg-shlibdeps computes its dependencies
#    from the binaries.
# 5. With BUILD_TESTING, the CTest entry packaging/deb builds that package from
#    this build tree and checks it (tests/packaging/deb_test.sh).

set(TELVARO_HOMEPAGE "" CACHE STRING
    "Project home page named by the package, the AppStream metadata and the manual pages (none by default)")
# A build folder made before there was no default keeps the old placeholder.
if(TELVARO_HOMEPAGE STREQUAL "https://telvaro.example.org/")
  set_property(CACHE TELVARO_HOMEPAGE PROPERTY VALUE "")
endif()
set(TELVARO_MAINTAINER "Telvaro developers <support@telvaro.example.org>" CACHE STRING
    "Maintainer field of the Debian package: a name and an e-mail address")
# The AppStream component ID: reverse domain name, never changed once published.
set(TELVARO_APPSTREAM_ID "org.example.telvaro")

# Without a home page, the package, the metadata and the manual pages name none
# (and the metadata shows no screenshot, which would live there).
string(REGEX REPLACE "/+$" "" _telvaro_site "${TELVARO_HOMEPAGE}")
set(TELVARO_SCREENSHOT_URL "${_telvaro_site}/screenshots/lesson.png")
if(TELVARO_HOMEPAGE)
  set(TELVARO_MAN_HOMEPAGE ".PP\n${TELVARO_HOMEPAGE}")
  set(TELVARO_METAINFO_HOMEPAGE "\n  <url type=\"homepage\">${TELVARO_HOMEPAGE}</url>")
  set(TELVARO_METAINFO_SCREENSHOTS
      "\n  <screenshots>\n    <screenshot type=\"default\">\n      <caption>A lesson of random characters: the sent text above, the learner's copy below</caption>\n      <image>${TELVARO_SCREENSHOT_URL}</image>\n    </screenshot>\n  </screenshots>")
else()
  set(TELVARO_MAN_HOMEPAGE "")
  set(TELVARO_METAINFO_HOMEPAGE "")
  set(TELVARO_METAINFO_SCREENSHOTS "")
endif()

# telvaro --version and telvaro-cw --version print the project's version.
set_property(SOURCE tools/telvaro-cw/main.cpp shell/main.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS TELVARO_VERSION="${PROJECT_VERSION}")

# ---------------------------------------------------------------------------
# Generated files: metadata, changelog, manual pages.
set(_telvaro_gen ${CMAKE_CURRENT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${_telvaro_gen})
configure_file(resources/telvaro.metainfo.xml.in
               ${_telvaro_gen}/${TELVARO_APPSTREAM_ID}.metainfo.xml @ONLY)

# The changelog of a package built from these sources (Debian changelog format).
string(TIMESTAMP TELVARO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TOLOWER "${PROJECT_NAME}" TELVARO_PACKAGE_NAME)
file(WRITE ${_telvaro_gen}/changelog
     "${TELVARO_PACKAGE_NAME} (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
     "  * Telvaro ${PROJECT_VERSION}, packaged from its sources with CPack.\n\n"
     " -- ${TELVARO_MAINTAINER}  ${TELVARO_CHANGELOG_DATE}\n")

find_program(TELVARO_GZIP gzip REQUIRED)
find_program(TELVARO_HELP2MAN help2man)
set(_telvaro_gz_command ${TELVARO_GZIP} -9 -n -c)  # -n: no name or time stamp inside

configure_file(resources/telvaro.1.in ${_telvaro_gen}/telvaro.1 @ONLY)
set(_telvaro_docs ${_telvaro_gen}/telvaro.1.gz ${_telvaro_gen}/changelog.gz)
add_custom_command(OUTPUT ${_telvaro_gen}/telvaro.1.gz
  COMMAND ${_telvaro_gz_command} telvaro.1 > telvaro.1.gz
  DEPENDS ${_telvaro_gen}/telvaro.1
  WORKING_DIRECTORY ${_telvaro_gen} VERBATIM)
add_custom_command(OUTPUT ${_telvaro_gen}/changelog.gz
  COMMAND ${_telvaro_gz_command} changelog > changelog.gz
  DEPENDS ${_telvaro_gen}/changelog
  WORKING_DIRECTORY ${_telvaro_gen} VERBATIM)

if(TARGET telvaro-cw AND TELVARO_HELP2MAN AND NOT CMAKE_CROSSCOMPILING)
  add_custom_command(OUTPUT ${_telvaro_gen}/telvaro-cw.1.gz
    COMMAND ${TELVARO_HELP2MAN} --no-info --section=1
            "--name=send practice text as Morse code"
            --include=${CMAKE_CURRENT_SOURCE_DIR}/resources/telvaro-cw.h2m
            --output=telvaro-cw.1 $<TARGET_FILE:telvaro-cw>
    COMMAND ${_telvaro_gz_command} telvaro-cw.1 > telvaro-cw.1.gz
    DEPENDS telvaro-cw ${CMAKE_CURRENT_SOURCE_DIR}/resources/telvaro-cw.h2m
    WORKING_DIRECTORY ${_telvaro_gen}
    COMMENT "Writing the manual page telvaro-cw(1) from telvaro-cw --help" VERBATIM)
  list(APPEND _telvaro_docs ${_telvaro_gen}/telvaro-cw.1.gz)
  install(FILES ${_telvaro_gen}/telvaro-cw.1.gz DESTINATION share/man/man1)
elseif(TARGET telvaro-cw)
  message(WARNING "help2man was not found: the manual page telvaro-cw(1) is not made (scripts/deps.sh installs it)")
endif()
add_custom_target(telvaro_docs ALL DEPENDS ${_telvaro_docs})

# ---------------------------------------------------------------------------
# Install rules.
install(DIRECTORY data/ DESTINATION share/telvaro/data OPTIONAL)
install(CODE "set(TELVARO_DATA_DIR \"\${CMAKE_INSTALL_PREFIX}/share/telvaro/data\")
  configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/resources/telvaro.desktop.in\" \"${_telvaro_gen}/telvaro.desktop\" @ONLY)")
install(FILES ${_telvaro_gen}/telvaro.desktop DESTINATION share/applications)
install(FILES resources/telvaro.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${_telvaro_gen}/${TELVARO_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${_telvaro_gen}/telvaro.1.gz DESTINATION share/man/man1)
install(FILES resources/telvaro-cw.bash-completion DESTINATION share/bash-completion/completions
        RENAME telvaro-cw)
install(FILES resources/copyright ${_telvaro_gen}/changelog.gz DESTINATION share/doc/${TELVARO_PACKAGE_NAME})

# ---------------------------------------------------------------------------
# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TELVARO_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "The Telvaro developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "trainer for receiving Morse code (CW)")
set(CPACK_PACKAGE_DESCRIPTION
"Telvaro sends practice text as Morse code at a chosen character speed,
effective speed and tone; the learner types what they hear, and Compare Text
marks every wrong character and reports the score.
.
Practice text comes from lessons of random characters in Koch or MFJ order,
word files, model radio contacts (QSOs) with prosigns, any text file, random
callsigns, or every key typed. The Morse code plays on a sound card, can be
recorded to a WAV file at the same time, or keys a transceiver through the RTS
or DTR line of a serial port.
.
The package holds the window (telvaro), the command-line program telvaro-cw
and sample practice material.")
set(CPACK_PACKAGE_CONTACT "${TELVARO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TELVARO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(TELVARO_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TELVARO_HOMEPAGE}")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plugins loaded at run time, which dpkg-shlibdeps cannot see in the binaries.
if(TARGET Qt6::Sql)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
endif()
# The voices of the spoken answers in listening files (libsndfile, libespeak-ng
# and libsamplerate themselves are found by dpkg-shlibdeps).
list(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS "espeak-ng-data")
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # telvaro_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${TELVARO_PACKAGE_NAME})
include(CPack)

# ---------------------------------------------------------------------------
# The package check: builds the package from this tree's binaries.
if(BUILD_TESTING)
  add_test(NAME packaging/deb
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/packaging/deb_test.sh
                   ${CMAKE_CPACK_COMMAND} ${CMAKE_CURRENT_BINARY_DIR}/CPackConfig.cmake)
  set_tests_properties(packaging/deb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)
endif()
