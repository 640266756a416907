# A Debian package of what Install.cmake installs, under /usr: `cpack -G DEB` in the build
# folder writes flip_<version>_<arch>.deb. Its Depends are the libraries the program links
# (dpkg-shlibdeps) and what it loads by name: the Song face that stands in for 宋体, the
# sans face for System, and the toolkit's Chinese texts.
set(CPACK_PACKAGE_NAME flip)
set(CPACK_PACKAGE_VENDOR Zarvo)
set(CPACK_PACKAGE_CONTACT "Zarvo <zarvo@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Scrambles files in place so that they can be restored later")
# The extended description as apt shows it: lines under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "Pick some files or one folder, type a number of rounds, choose a
transform, and flip forward to scramble or backward to restore. Every file
keeps its old content or gets its complete new content. One dialog in
Simplified Chinese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A Song face and a sans face for Simplified Chinese: fontconfig picks among whichever are
# installed, so a system that has Noto CJK already needs neither of the two named first.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-arphic-uming | fonts-noto-cjk, fonts-wqy-microhei | fonts-noto-cjk, qt6-translations-l10n")
# Wayland sessions without the plugin fall back to X; the contact command opens mail through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils")
include(CPack)
