# The Debian package: `cpack -G DEB` in the build folder, after a build
# configured with -DCMAKE_INSTALL_PREFIX=/usr (scripts/build.sh does), since
# the program finds its data by the prefix it was built for.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qorv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "qorv developers")
set(CPACK_PACKAGE_CONTACT "qorv maintainers <maintainers@users.noreply.c-seed-64f9d97f.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CD player that shows the song's lyrics karaoke fashion")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "qorv plays an audio CD, from the computer's drive or from a disc image\n\
(.cue, .toc or .nrg), and shows the song's lyrics: each line appears at its\n\
start time and its characters turn from black to red one by one. While\n\
listening the user can record those times with two keys. Its interface is\n\
Japanese; lyrics and times are kept in Shift_JIS profile files.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QORV_HOMEPAGE})
# The libraries come from the linked binaries; the Japanese fonts and Qt's
# X11 platform plugin are loaded at run time, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
