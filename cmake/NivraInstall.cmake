# Installing like any Linux program: the executable in bin/, the application folder's
# read-only parts and the database as it ships in share/nivra-math/, a desktop entry, icons,
# AppStream metainfo and a man page; and a Debian package of all of it (`make package`).
# An installed copy keeps the learner's own math.mdb in the per-user data folder.
include(GNUInstallDirs)

set(NIVRA_APP_ID org.nivra.NivraMath)
set(NIVRA_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

target_compile_definitions(nivra-math PRIVATE NIVRA_VERSION="${PROJECT_VERSION}")

# The program icon at the icon theme's sizes, drawn from the logo at build time.
set(NIVRA_LOGO_SVG ${CMAKE_SOURCE_DIR}/assets/pics/logo.svg)
set(NIVRA_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(icon_files)
foreach(size 16 22 24 32 48 64 128 256)
    list(APPEND icon_files ${NIVRA_ICON_DIR}/${size}x${size}/apps/nivra-math.png)
endforeach()
add_custom_command(
    OUTPUT ${icon_files}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:renderpics> --icons ${NIVRA_LOGO_SVG} ${NIVRA_ICON_DIR} nivra-math
    DEPENDS renderpics ${NIVRA_LOGO_SVG}
    COMMENT "Rendering the program icon at the icon theme's sizes"
    VERBATIM)
add_custom_target(app_icons ALL DEPENDS ${icon_files})

# Who answers for the package: its Maintainer, the changelog's signature, the copyright's contact.
set(NIVRA_MAINTAINER "Nivra Math developers <maintainers@nivra-math.org>")

set(NIVRA_PACKAGING_BUILD ${CMAKE_BINARY_DIR}/packaging)
configure_file(${NIVRA_PACKAGING_DIR}/${NIVRA_APP_ID}.metainfo.xml.in
               ${NIVRA_PACKAGING_BUILD}/${NIVRA_APP_ID}.metainfo.xml @ONLY)
foreach(file nivra-math.1 changelog copyright)
    configure_file(${NIVRA_PACKAGING_DIR}/${file}.in ${NIVRA_PACKAGING_BUILD}/${file} @ONLY)
endforeach()
# The man page and the changelog as Debian installs them: compressed at the highest level with
# no name or time in the header, so that the same sources give the same bytes.
find_program(NIVRA_GZIP gzip REQUIRED)
add_custom_command(
    OUTPUT ${NIVRA_PACKAGING_BUILD}/nivra-math.1.gz ${NIVRA_PACKAGING_BUILD}/changelog.gz
    COMMAND ${NIVRA_GZIP} -9nfk ${NIVRA_PACKAGING_BUILD}/nivra-math.1
    COMMAND ${NIVRA_GZIP} -9nfk ${NIVRA_PACKAGING_BUILD}/changelog
    DEPENDS ${NIVRA_PACKAGING_BUILD}/nivra-math.1 ${NIVRA_PACKAGING_BUILD}/changelog
    COMMENT "Compressing the man page and the changelog"
    VERBATIM)
add_custom_target(packaging_docs ALL
    DEPENDS ${NIVRA_PACKAGING_BUILD}/nivra-math.1.gz ${NIVRA_PACKAGING_BUILD}/changelog.gz)

set(NIVRA_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/nivra-math)
# Folders as Debian makes them whatever the umask of the one who builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS nivra-math RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS nivra_audio nivra_charts LIBRARY DESTINATION lib/nivra-math)
# A stripped install (the package's) also loses the compilers' notes, as Debian strips.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/nivra-math\"
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/nivra-math/nivra-audio.so\"
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/nivra-math/nivra-charts.so\"
        COMMAND_ERROR_IS_FATAL ANY)
endif()")
# Everything the build puts in the application folder except the executable, its sound module
# and the build tree's own, possibly used, database: the installed one is the database as it
# ships.
install(DIRECTORY ${NIVRA_APP_DIR}/ DESTINATION ${NIVRA_SHARE_DIR}
        PATTERN "nivra-math" EXCLUDE
        PATTERN "nivra-audio.so" EXCLUDE
        PATTERN "nivra-charts.so" EXCLUDE
        PATTERN "math.mdb*" EXCLUDE
        PATTERN "*.trace" EXCLUDE)
install(FILES ${NIVRA_SHIPPED_DB} DESTINATION ${NIVRA_SHARE_DIR})
install(FILES ${NIVRA_PACKAGING_DIR}/${NIVRA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${NIVRA_PACKAGING_BUILD}/${NIVRA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${NIVRA_PACKAGING_BUILD}/nivra-math.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${NIVRA_PACKAGING_BUILD}/copyright ${NIVRA_PACKAGING_BUILD}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/nivra-math)
install(DIRECTORY ${NIVRA_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${NIVRA_LOGO_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME nivra-math.svg)

# The Debian package. Its dependencies are the Debian 12 packages that hold the libraries the
# executable links (objdump -p, dpkg -S); the toolkit plugins it loads at run time come with
# them on Debian 12 (the X11 platform and JPEG reader in libqt6gui6, the SVG icon engine in
# libqt6svg6, the FFmpeg sound back end in libqt6multimedia6); then the voice data and the
# fonts its layouts are measured in. tests/install/check-deb.sh checks them against the binary.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nivra-math)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Nivra Math developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arithmetic tutor for children with a talking character")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NIVRA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Nivra, an animated character who talks, greets the child by name and asks
addition, subtraction, multiplication and division problems one at a time,
answers every typed answer aloud and keeps the score. Missed problems can be
reviewed later; tests, answer keys and flashcards print from the program or
from the command line.")
set(NIVRA_DEBIAN_DEPENDS
    "libc6 (>= 2.34)" "libstdc++6 (>= 12)" "libgcc-s1"
    "libqt6core6 (>= 6.4)" "libqt6gui6 (>= 6.4)" "libqt6widgets6 (>= 6.4)"
    "libqt6svg6 (>= 6.4)" "libqt6svgwidgets6 (>= 6.4)" "libqt6multimedia6 (>= 6.4)"
    "libqt6printsupport6 (>= 6.4)" "libqt6charts6 (>= 6.4)" "libxcb1" "zlib1g" "libsqlite3-0 (>= 3.35)"
    "libfontconfig1"
    "libespeak-ng1" "espeak-ng-data" "fonts-liberation2" "fonts-dejavu-core")
list(JOIN NIVRA_DEBIAN_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# The characters' natural voices are opened at run time; without them they speak with espeak-ng.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libflite1")
include(CPack)
