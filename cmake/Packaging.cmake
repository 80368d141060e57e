# Installing Zarvish and packing it as a Debian package. `cpack -G DEB` in the build
# folder (Scripts/package) makes zarvish_<version>_amd64.deb from what this installs:
#
#   /usr/games/zarvish                              the game, stripped
#   /usr/lib/games/zarvish/libzarvish-*.so          its modules, loaded on first use
#   /usr/share/zarvish/                             its resources (found beside the binary)
#   /usr/share/applications/zarvish.desktop         with the link scheme of Info.json
#   /usr/share/metainfo/<id>.metainfo.xml           AppStream
#   /usr/share/icons/hicolor/{scalable,NxN}/apps/   Packaging/zarvish.svg and PNGs of it
#   /usr/share/man/man6/zarvish.6.gz
#   /usr/share/doc/zarvish/{copyright,changelog.gz}
#
# Neither `install` nor `cpack` builds anything first, and the package files are not
# part of the default build: build `zarvish` and `zarvish_package_files` (Scripts/package does).

include(GNUInstallDirs)

set(zarvish_packaging ${CMAKE_CURRENT_SOURCE_DIR}/Packaging)
set(zarvish_package_files ${CMAKE_CURRENT_BINARY_DIR}/package-files)
set(zarvish_metainfo example.zarvish.Zarvish.metainfo.xml)
set(zarvish_icon_sizes 16 22 24 32 48 64 128 256 512)

# One version for the game, its information dictionary and the package's changelog.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/Resources/Info.json zarvish_info)
string(JSON zarvish_info_version GET "${zarvish_info}" CFBundleShortVersionString)
string(JSON zarvish_url_scheme GET "${zarvish_info}" URLScheme)
if(NOT zarvish_info_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "Resources/Info.json says version ${zarvish_info_version}, CMakeLists.txt ${PROJECT_VERSION}")
endif()
file(STRINGS ${zarvish_packaging}/changelog zarvish_changelog_head LIMIT_COUNT 1)
if(NOT zarvish_changelog_head MATCHES "^zarvish \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "Packaging/changelog does not start with version ${PROJECT_VERSION}: ${zarvish_changelog_head}")
endif()

# The package installs under /usr; the entry names the game by its full path, since
# /usr/games is not on every session's search path (root's, some desktops' launchers).
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
function(zarvish_configure_desktop_entry)
  set(EXEC ${CPACK_PACKAGING_INSTALL_PREFIX}/games/zarvish)
  set(SCHEME ${zarvish_url_scheme})
  configure_file(${zarvish_packaging}/zarvish.desktop.in ${zarvish_package_files}/zarvish.desktop @ONLY)
endfunction()
zarvish_configure_desktop_entry()

add_executable(zarvish-render-icons EXCLUDE_FROM_ALL ${zarvish_packaging}/render-icons.cpp)
target_link_libraries(zarvish-render-icons PRIVATE Qt6::Gui Qt6::Svg)

set(zarvish_icon_pngs)
foreach(size IN LISTS zarvish_icon_sizes)
  list(APPEND zarvish_icon_pngs ${zarvish_package_files}/icons/${size}x${size}/zarvish.png)
endforeach()
add_custom_command(
  OUTPUT ${zarvish_icon_pngs}
  COMMAND zarvish-render-icons ${zarvish_packaging}/zarvish.svg ${zarvish_package_files}/icons ${zarvish_icon_sizes}
  DEPENDS zarvish-render-icons ${zarvish_packaging}/zarvish.svg
  COMMENT "Rendering the application icon at ${zarvish_icon_sizes} pixels"
  VERBATIM)

# Debian wants manual pages and changelogs compressed, reproducibly (no name, no time).
foreach(document zarvish.6 changelog)
  add_custom_command(
    OUTPUT ${zarvish_package_files}/${document}.gz
    COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$1\"" ${zarvish_packaging}/${document}
            ${zarvish_package_files}/${document}.gz
    DEPENDS ${zarvish_packaging}/${document}
    VERBATIM)
endforeach()

add_custom_target(zarvish_package_files
  DEPENDS ${zarvish_icon_pngs} ${zarvish_package_files}/zarvish.6.gz ${zarvish_package_files}/changelog.gz)

# The installed binary has no run path and is fully read-only after loading.
target_link_options(zarvish PRIVATE -Wl,-z,relro -Wl,-z,now)

# A game's binary goes to games/, beside bin/: it finds its resources at ../share/zarvish
# from its own folder (AppPaths).
install(TARGETS zarvish RUNTIME DESTINATION games)
# What strip leaves and the package does not need (the compilers' names and notes).
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB modules \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/games/zarvish/*.so\")
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/zarvish\" \${modules}
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/Resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zarvish
        PATTERN README.md EXCLUDE)
install(FILES ${zarvish_package_files}/zarvish.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${zarvish_packaging}/${zarvish_metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${zarvish_packaging}/zarvish.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS zarvish_icon_sizes)
  install(FILES ${zarvish_package_files}/icons/${size}x${size}/zarvish.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${zarvish_package_files}/zarvish.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${zarvish_packaging}/copyright ${zarvish_package_files}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zarvish)

set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarvish)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zarvish developers <support@zarvish.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "party card game of statements and questions")
set(CPACK_PACKAGE_DESCRIPTION
    "Zarvish is a party card game for a group of friends. In the Zarvish mode\n"
    "every card is a statement read after the word Zarvish, in the Tessarin mode\n"
    "a question to the group. Pick any number of card packs, press\n"
    "Play, and swipe through one shuffled deck made of all their cards. The card\n"
    "on top can be read aloud and shared.\n"
    "\n"
    "It shows a phone-sized screen that scales sharply to any window, full screen\n"
    "too, for a television or a projector.")
# (No semicolons in the text: CMake would take them for list separators.)
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What dpkg-shlibdeps cannot see: the voices the speech engine reads and the typeface.
# The party module's libraries are named as well: the game loads the module only when
# phones are first let in, so a missing one would show only then.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "espeak-ng-data, fonts-inter, libqt6httpserver6, libqt6websockets6, libqrencode4, fonts-noto-color-emoji, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/package)
include(CPack)
