# A Windows installation: the two programs with the DLLs they load (the libraries', mingw's
# runtime) beside them and Qt's plugins in the folders Qt looks in next to the program, which is
# how a Windows program finds them. KOTREL_WINDOWS_DEPS is where the libraries were built.
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND ${CMAKE_OBJDUMP})

set(programs kotrel-srt-translate)
if(TARGET kotrel-srt-translator)
  list(APPEND programs kotrel-srt-translator)
endif()
install(TARGETS ${programs} RUNTIME_DEPENDENCY_SET kotrel_dlls RUNTIME DESTINATION .)

if(TARGET kotrel-srt-translator)
  install(FILES ${KOTREL_WINDOWS_DEPS}/plugins/platforms/qwindows.dll DESTINATION platforms)
  install(FILES ${KOTREL_WINDOWS_DEPS}/plugins/styles/qwindowsvistastyle.dll DESTINATION styles)
endif()

# Only the libraries' DLLs and mingw's are carried; the rest are Windows' own.
install(RUNTIME_DEPENDENCY_SET kotrel_dlls
        DESTINATION .
        DIRECTORIES ${KOTREL_WINDOWS_DEPS}/bin ${KOTREL_WINDOWS_DEPS}/lib
        PRE_INCLUDE_REGEXES "^(qt6|icu|libcurl|libsqlite3|libstdc\\+\\+|libgcc_s|libwinpthread)"
        PRE_EXCLUDE_REGEXES ".*")
