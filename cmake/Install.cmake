# cmake --install BUILD [--prefix DIR]: the game into bin/, which is on the
# PATH for /usr/local as for ~/.local (the desktop entry's Exec names it
# alone), its desktop entry and AppStream data under the one id, its icons
# at the hicolor theme's sizes and its manual page. It needs nothing else:
# its pictures and sounds are built in.
#
# cpack -G DEB in the build folder: the Debian package, which puts the game
# into /usr/games as Debian's policy has it for games (and /usr/games is on
# the PATH of every Debian user), with the same data and the copyright and
# changelog a package carries. The package's own files are a component
# that a plain install leaves out.
include(GNUInstallDirs)
if(NOT TARGET vudivudover)
  return()
endif()

set(VUD_APP_ID io.github.vudivudover.VudivUdover)
set(_out ${CMAKE_BINARY_DIR}/install)

install(TARGETS vudivudover RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT bin)
install(TARGETS vudivudover RUNTIME DESTINATION games COMPONENT package EXCLUDE_FROM_ALL)
# Stripped as Debian's own packages are (dh_strip), the compiler's and
# linker's notes included.
install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/vudivudover\"
                COMMAND_ERROR_IS_FATAL ANY)"
        COMPONENT package EXCLUDE_FROM_ALL)

install(FILES app/${VUD_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(app/${VUD_APP_ID}.metainfo.xml.in ${_out}/${VUD_APP_ID}.metainfo.xml @ONLY)
install(FILES ${_out}/${VUD_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
file(GLOB icon_sizes RELATIVE ${CMAKE_SOURCE_DIR}/medien/icons ${CMAKE_SOURCE_DIR}/medien/icons/*)
foreach(size ${icon_sizes})
  install(FILES medien/icons/${size}/vudivudover.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()

# Compressed as Debian ships them, with no name or time stamp in the gzip
# header, so that two builds make the same bytes.
function(vud_gzip source name)
  add_custom_command(OUTPUT ${_out}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${_out}/${name}
    COMMAND gzip -9nf ${_out}/${name}
    DEPENDS ${source} VERBATIM)
  string(MAKE_C_IDENTIFIER "vud_gzip_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${_out}/${name}.gz)
endfunction()

configure_file(app/vudivudover.6.in ${_out}/vudivudover.6.in @ONLY)
vud_gzip(${_out}/vudivudover.6.in vudivudover.6)
install(FILES ${_out}/vudivudover.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# ------------------------------------------------------------ the package
set(VUD_PACKAGE_MAINTAINER "The VudivUdover developers <vudivudover@example.org>"
    CACHE STRING "The Debian package's maintainer, name and address")
set(_doc ${CMAKE_INSTALL_DATADIR}/doc/vudivudover)
install(FILES COPYRIGHT DESTINATION ${_doc} RENAME copyright COMPONENT package EXCLUDE_FROM_ALL)
# A native package's changelog: one entry for this version, dated by the
# release, not by the build.
execute_process(COMMAND date -u -R -d "${VUD_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE _changelog_date OUTPUT_STRIP_TRAILING_WHITESPACE)
file(WRITE ${_out}/changelog.in
"vudivudover (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}.

 -- ${VUD_PACKAGE_MAINTAINER}  ${_changelog_date}
")
vud_gzip(${_out}/changelog.in changelog)
install(FILES ${_out}/changelog.gz DESTINATION ${_doc} COMPONENT package EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vudivudover)
set(CPACK_PACKAGE_VENDOR "The VudivUdover developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "jigsaw puzzle game for the desktop")
set(CPACK_PACKAGE_DESCRIPTION
"Pick one of 32 built-in pictures or a picture of your own, choose from 4 to
100 pieces, and put the picture back together by dragging and turning the
pieces with the mouse until they snap into place. The running puzzle is kept
when the game closes, and the menu saves it as a picture that opens again.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The plain install's data (bin/ aside) and the package's own files, as one
# package.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified package)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VUD_PACKAGE_MAINTAINER}")
# Most of the game is pictures and sounds that are compressed already: xz
# makes the package 0.5 % smaller than gzip and takes 15 times as long.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
# The shared libraries the game links, found by dpkg-shlibdeps, and what it
# starts or SDL loads at run time: the GL and EGL front libraries, Mesa's
# drivers (the software rasteriser where there is no other) and zenity, the
# file requester.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, libgl1-mesa-dri, zenity")
include(CPack)
