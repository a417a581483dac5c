# The Debian package (`make package`): what a user installs with `apt install ./zembrio_*.deb`.
# CPack's DEB generator packs what `cmake --install` puts in place, so the install rules beside each
# program stay the one list of what ships; dpkg-shlibdeps reads the programs' library dependencies,
# and the modules Qt loads at run time (QML, platform plugins, SQLite) are declared below.
include(GNUInstallDirs)

set(ZEMBRIO_PACKAGE_MAINTAINER "Zembrio maintainers <maintainers@zembrio.example>" CACHE STRING
    "The package's Maintainer field")

# The icons at the sizes desktops look for, rendered from the one SVG.
find_program(ZEMBRIO_RSVG_CONVERT rsvg-convert REQUIRED)
set(_icon_svg ${CMAKE_SOURCE_DIR}/packaging/run.qimo.zembrio.svg)
set(_icon_pngs "")
foreach(size 16 22 24 32 48 64 128 256 512)
    set(_png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/run.qimo.zembrio.png)
    add_custom_command(OUTPUT ${_png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
        COMMAND ${ZEMBRIO_RSVG_CONVERT} -w ${size} -h ${size} -o ${_png} ${_icon_svg}
        DEPENDS ${_icon_svg})
    list(APPEND _icon_pngs ${_png})
    install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(zembrio_icons ALL DEPENDS ${_icon_pngs})

install(FILES ${CMAKE_SOURCE_DIR}/packaging/run.qimo.zembrio.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The documentation folder Debian asks for: the copyright, a compressed changelog, the README the
# helper's unit points at.
set(_doc ${CMAKE_INSTALL_DATADIR}/doc/zembrio)
# Compressed as Debian wants them: gzip -9, no name or time stamp inside.
function(zembrio_gzip source output)
    get_filename_component(folder ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND gzip -9n < ${source} > ${output}
        DEPENDS ${source})
endfunction()
configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
set(_packed ${CMAKE_BINARY_DIR}/debian/changelog.Debian.gz)
zembrio_gzip(${CMAKE_BINARY_DIR}/debian/changelog ${_packed})
install(FILES ${_packed} ${CMAKE_SOURCE_DIR}/packaging/debian/copyright ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${_doc})
foreach(page zembrio zembrio-core)
    zembrio_gzip(${CMAKE_SOURCE_DIR}/packaging/man/${page}.1 ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
    list(APPEND _packed ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
    install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(zembrio_packed_docs ALL DEPENDS ${_packed})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zembrio)

# Maintainer scripts: the group, the helper's service, and nothing of a user's own on purge.
foreach(script postinst prerm postrm)
    configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/${script}.in ${CMAKE_BINARY_DIR}/debian/${script}
                   @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                   WORLD_READ WORLD_EXECUTE)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zembrio)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZEMBRIO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Private VPN, private browser and a personal AI agent")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Zembrio is the desktop client of a privacy service. A signed-in user switches a\n"
    "VPN tunnel (VLESS over TLS) on and off and watches its traffic, browses in a\n"
    "private tabbed browser whose pages go through the tunnel, and chats with a\n"
    "personal AI agent on a cloud server of their own.\n"
    "\n"
    "The package holds the client, its native core and the tunnel helper, a\n"
    "system service that alone changes the machine's network while the VPN is on.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZEMBRIO_BUILD_NUMBER})
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zembrio.example")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# What the programs load or run by name, which dpkg-shlibdeps cannot see.
string(CONCAT CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, "
    "qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtquick-shapes, "
    "qml6-module-qtqml, qml6-module-qtqml-workerscript, qml6-module-qtwebengine, "
    "qml6-module-qtwebchannel, qt6-qpa-plugins, libqt6sql6-sqlite, libqt6svg6, "
    "v2ray, nftables, iproute2, passwd")
# A secret store for the session (any Secret Service), fonts for Persian and Chinese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, fonts-noto-core, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_BINARY_DIR}/debian/postinst ${CMAKE_BINARY_DIR}/debian/prerm ${CMAKE_BINARY_DIR}/debian/postrm)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
