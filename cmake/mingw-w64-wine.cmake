# Cross compiling for 64-bit Windows with mingw-w64 and running what is built under Wine, so
# ctest runs the tests as Windows programs: the parts that need no library beyond the system's.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-compilers.cmake)

# Static runtime: Wine then needs none of mingw's DLLs on its search path.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Wine keeps its Windows installation (the prefix) in a folder it must be able to write: one per
# build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all ${KOTREL_WINE64})
