# What `cmake --install` puts where, and the packages CPack makes of it:
# on Linux the program in bin/, its manual pages (English, and Japanese
# made from the manual the program carries) and the README, packed as a
# Debian package; on Windows the program beside its manual, packed as a ZIP.

set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "VELMORA project")
set(CPACK_PACKAGE_CONTACT "VELMORA project")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "offline search of the Aozora Bunko catalogue of works")
set(CPACK_PACKAGE_DESCRIPTION
    "velmora searches, without a network, the person/work list that the Aozora Bunko digital library publishes, which travels inside the program. Each keyword is looked for in every column of every record; the hits are shown with their column labels and written to log.txt.")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")

if(WIN32)
  install(TARGETS velmora RUNTIME DESTINATION .)
  install(FILES "${VELMORA_RESOURCE_DIR}/readme.txt" DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "velmora-${PROJECT_VERSION}-windows-x86_64")
else()
  include(GNUInstallDirs)
  set(man "${CMAKE_BINARY_DIR}/man")
  configure_file("${CMAKE_SOURCE_DIR}/resources/velmora.1.in" "${man}/velmora.1" @ONLY)
  add_custom_command(OUTPUT "${man}/ja/velmora.1"
    COMMAND Python3::Interpreter "${CMAKE_SOURCE_DIR}/tools/manpage.py"
            "${CMAKE_SOURCE_DIR}/resources/readme.txt" "${man}/ja/velmora.1" "${PROJECT_VERSION}"
    DEPENDS "${CMAKE_SOURCE_DIR}/tools/manpage.py" "${CMAKE_SOURCE_DIR}/resources/readme.txt"
    COMMENT "Making the Japanese manual page"
    VERBATIM)
  file(MAKE_DIRECTORY "${man}/ja")
  add_custom_target(velmora_manpages ALL DEPENDS "${man}/ja/velmora.1")

  install(TARGETS velmora RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  install(FILES "${man}/velmora.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  install(FILES "${man}/ja/velmora.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/ja/man1")
  install(FILES "${CMAKE_SOURCE_DIR}/README.md" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VELMORA project")
  set(CPACK_DEBIAN_PACKAGE_SECTION text)
  # The libraries the program loads, as dpkg-shlibdeps finds them (the C++
  # runtime is linked in).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # --update opens libcurl only when it runs (src/download_posix.cpp), so
  # that no other start maps it: dpkg-shlibdeps cannot see it.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcurl4 | libcurl4t64, ca-certificates")
endif()

include(CPack)
