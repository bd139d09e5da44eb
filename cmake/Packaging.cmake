# Packages: on Linux a .deb and a .tar.gz made by CPack from the install rules
# below; for Windows an NSIS installer script configured here and built by
# tools/package.sh with makensis. Every package takes the project's version.

set(SABRO_PACKAGE_NAME "sabro-kirune")
set(SABRO_VENDOR "ORB Co.")
set(SABRO_SUMMARY "Six-voice FM drum machine with a step sequencer")

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    include(GNUInstallDirs)

    set(sabro_doc_dir "${CMAKE_INSTALL_DATADIR}/doc/${SABRO_PACKAGE_NAME}")

    # The plug-in bundles where hosts look for them, the app and the tools on the path.
    install(DIRECTORY "${SABRO_ARTEFACTS_DIR}/VST3/Sabro Kirune.vst3" DESTINATION "${CMAKE_INSTALL_LIBDIR}/vst3"
            USE_SOURCE_PERMISSIONS COMPONENT plugin)
    install(DIRECTORY "${SABRO_ARTEFACTS_DIR}/LV2/Sabro Kirune.lv2" DESTINATION "${CMAKE_INSTALL_LIBDIR}/lv2"
            USE_SOURCE_PERMISSIONS COMPONENT plugin)
    install(PROGRAMS "${SABRO_STANDALONE_PATH}" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME "${SABRO_PACKAGE_NAME}"
            COMPONENT plugin)

    if(SABRO_BUILD_TOOLS)
        install(TARGETS sabro-host sabro-midi sabro-oneshot RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT plugin)
    endif()

    install(FILES "${CMAKE_SOURCE_DIR}/resources/linux/sabro-kirune.desktop"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT plugin)
    install(FILES "${CMAKE_SOURCE_DIR}/resources/linux/sabro-kirune.svg"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" COMPONENT plugin)

    # The bundles and the app are installed without their symbols, as the tools are.
    install(CODE "
        foreach(binary \"lib/vst3/Sabro Kirune.vst3/Contents/x86_64-linux/Sabro Kirune.so\"
                       \"lib/lv2/Sabro Kirune.lv2/libSabro Kirune.so\" \"bin/${SABRO_PACKAGE_NAME}\")
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment --remove-section=.note
                                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${binary}\")
        endforeach()" COMPONENT plugin)

    # Debian's documentation: the copyright and a compressed changelog.
    set(sabro_changelog "${CMAKE_BINARY_DIR}/packaging/changelog")
    string(TIMESTAMP sabro_build_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
    file(WRITE "${sabro_changelog}"
         "${SABRO_PACKAGE_NAME} (${PROJECT_VERSION}) stable; urgency=medium\n\n"
         "  * Release ${PROJECT_VERSION}; see CHANGELOG.md in the sources.\n\n"
         " -- ${SABRO_VENDOR} <support@orb-co.example>  ${sabro_build_date}\n")
    install(CODE "execute_process(COMMAND gzip -9nkf \"${sabro_changelog}\")" COMPONENT plugin)
    install(FILES "${sabro_changelog}.gz" "${CMAKE_SOURCE_DIR}/resources/linux/copyright"
            DESTINATION "${sabro_doc_dir}" COMPONENT plugin)
    install(FILES "${CMAKE_SOURCE_DIR}/resources/linux/INSTALL.txt" DESTINATION "." COMPONENT tarball EXCLUDE_FROM_ALL)

    set(CPACK_PACKAGE_NAME "${SABRO_PACKAGE_NAME}")
    set(CPACK_PACKAGE_VENDOR "${SABRO_VENDOR}")
    set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${SABRO_SUMMARY}")
    set(CPACK_PACKAGE_DESCRIPTION "Sabro Kirune is a drum machine with six two-operator FM voices, each\nplayed by a track of a built-in step sequencer that follows the host's song\nposition. This package holds the VST3 and LV2 plug-ins, the standalone app\nand the command-line renderer.")
    set(CPACK_PACKAGE_CONTACT "${SABRO_VENDOR} <support@orb-co.example>")
    set(CPACK_PACKAGE_HOMEPAGE_URL "https://orb-co.example")
    set(CPACK_STRIP_FILES TRUE)
    set(CPACK_GENERATOR "DEB;TGZ")
    set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
    set(CPACK_SET_DESTDIR OFF)

    set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
    set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
    set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

    # The .deb takes the plug-in only; the .tar.gz also its install note.
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
    set(CPACK_COMPONENTS_ALL plugin)
    set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
    set(CPACK_ARCHIVE_FILE_NAME "${SABRO_PACKAGE_NAME}-${PROJECT_VERSION}-linux-x86_64")
    set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_SOURCE_DIR}/cmake/PackagingPerGenerator.cmake")

    include(CPack)
endif()

# The Windows installer's script, with the version and the build's folders filled in.
if(WIN32)
    configure_file("${CMAKE_SOURCE_DIR}/resources/windows/SabroKirune.nsi.in" "${CMAKE_BINARY_DIR}/packaging/SabroKirune.nsi" @ONLY)
endif()
