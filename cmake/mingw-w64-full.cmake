# The whole program for 64-bit Windows with mingw-w64, against the Qt, ICU, libcurl, SQLite and
# uchardet that scripts/build-windows-deps.sh builds into its cache (or unpacks from an archive) (KOTREL_WINDOWS_DEPS names another
# folder of the same layout), and tests run under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-compilers.cmake)

if(NOT KOTREL_WINDOWS_DEPS)
  execute_process(
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../scripts/build-windows-deps.sh --print-prefix
    OUTPUT_VARIABLE deps OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE complete)
  if(NOT complete EQUAL 0)
    message(FATAL_ERROR "The Windows libraries are not built yet (${deps}): "
                        "run scripts/build-windows-deps.sh (about two hours the first time), or "
                        "scripts/build-windows-deps.sh --unpack with an archive of the same recipe")
  endif()
  set(KOTREL_WINDOWS_DEPS ${deps} CACHE PATH "Qt, ICU, libcurl, SQLite and uchardet built for mingw-w64")
endif()
# try_compile projects read this file again; they get the folder instead of asking the script.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KOTREL_WINDOWS_DEPS)
list(PREPEND CMAKE_FIND_ROOT_PATH ${KOTREL_WINDOWS_DEPS})

# Qt's build tools (moc, uic, rcc) are the build machine's: Debian's Qt of the same version.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# mingw's runtime DLLs (the C++ library, the GCC support library, winpthreads), which the
# programs and Qt load: their folders, to run the tests and to install them beside the programs.
set(KOTREL_MINGW_RUNTIME_DIRS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(dll_dir ${dll_path} DIRECTORY)
  get_filename_component(dll_dir ${dll_dir} REALPATH)
  list(APPEND KOTREL_MINGW_RUNTIME_DIRS ${dll_dir})
endforeach()
list(REMOVE_DUPLICATES KOTREL_MINGW_RUNTIME_DIRS)

# The DLLs are found the way Windows finds them, on the search path, which Wine takes from
# WINEPATH (/ is drive Z:); ICU puts its DLLs in lib/, the others in bin/. A script runs the
# programs, since the ";" between the folders would not survive being passed through ctest's test
# discovery as part of a command.
set(wine_path)
foreach(dir ${KOTREL_WINDOWS_DEPS}/bin ${KOTREL_WINDOWS_DEPS}/lib ${KOTREL_MINGW_RUNTIME_DIRS})
  string(REPLACE "/" "\\" dir "Z:${dir}")
  list(APPEND wine_path "${dir}")
endforeach()
list(JOIN wine_path ";" wine_path)
set(wine_run ${CMAKE_BINARY_DIR}/wine-run.sh)
set(KOTREL_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(KOTREL_WINE_WINDOW_PREFIX ${CMAKE_BINARY_DIR}/wineprefix-window)
# A test given KOTREL_WINE_DISPLAY (the window tests) runs on the X display named in that file,
# with Qt's Windows platform (Wine passes QT_* variables on only when written WINEQT_*), in a Wine
# prefix of its own: the first program of a prefix sets up its desktop, and a desktop set up by a
# test without a display leaves the window tests' windows without one.
file(WRITE ${wine_run}
     "#!/bin/sh\n"
     "prefix='${KOTREL_WINE_PREFIX}'\n"
     "if [ -n \"$KOTREL_WINE_DISPLAY\" ] && [ -r \"$KOTREL_WINE_DISPLAY\" ]; then\n"
     "  DISPLAY=$(cat \"$KOTREL_WINE_DISPLAY\") WINEQT_QPA_PLATFORM=windows\n"
     "  export DISPLAY WINEQT_QPA_PLATFORM\n"
     "  prefix='${KOTREL_WINE_WINDOW_PREFIX}'\n"
     "fi\n"
     "WINEPREFIX=\"$prefix\" WINEDEBUG=-all \\\n"
     "WINEPATH='${wine_path}' exec '${KOTREL_WINE64}' \"$@\"\n")
file(CHMOD ${wine_run} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${wine_run})
