# VELMORA_PROGRAM_RUNNER: the command that tests put before a Windows
# program of this build, a wine runner with a prefix of the build's own.
set(VELMORA_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
configure_file("${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in" "${CMAKE_BINARY_DIR}/wine-run" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(VELMORA_PROGRAM_RUNNER "${CMAKE_BINARY_DIR}/wine-run ")
