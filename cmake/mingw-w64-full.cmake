# The whole program for 64-bit Windows with mingw-w64, against the Qt, ICU, libcurl and SQLite
# that scripts/build-windows-deps.sh builds into its cache (KOTREL_WINDOWS_DEPS names another
# folder of the same layout), and tests run under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-compilers.cmake)

if(NOT KOTREL_WINDOWS_DEPS)
  execute_process(
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../scripts/build-windows-deps.sh --print-prefix
    OUTPUT_VARIABLE deps OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE complete)
  if(NOT complete EQUAL 0)
    message(FATAL_ERROR "The Windows libraries are not built yet (${deps}): "
                        "run scripts/build-windows-deps.sh (about an hour or more the first time)")
  endif()
  set(KOTREL_WINDOWS_DEPS ${deps} CACHE PATH "Qt, ICU, libcurl and SQLite built for mingw-w64")
endif()
# try_compile projects read this file again; they get the folder instead of asking the script.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KOTREL_WINDOWS_DEPS)
list(PREPEND CMAKE_FIND_ROOT_PATH ${KOTREL_WINDOWS_DEPS})

# Qt's build tools (moc, uic, rcc) are the build machine's: Debian's Qt of the same version.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# The DLLs (the libraries', mingw's runtime) are found the way Windows finds them, on the search
# path, which Wine takes from WINEPATH (/ is drive Z:); ICU puts its DLLs in lib/, the others in
# bin/. A script runs the programs, since the ";" between the two would not survive being passed
# through ctest's test discovery as part of a command.
string(REPLACE "/" "\\" deps_folder "Z:${KOTREL_WINDOWS_DEPS}")
set(wine_run ${CMAKE_BINARY_DIR}/wine-run.sh)
file(WRITE ${wine_run}
     "#!/bin/sh\n"
     "WINEPREFIX='${CMAKE_BINARY_DIR}/wineprefix' WINEDEBUG=-all \\\n"
     "WINEPATH='${deps_folder}\\bin;${deps_folder}\\lib' exec '${KOTREL_WINE64}' \"$@\"\n")
file(CHMOD ${wine_run} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${wine_run})
