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
  # Named here: CMake reads a program's imports in lower case, and on this file system
  # "qt6core.dll" does not find Qt6Core.dll. These three (and mingw's runtime, below) are all
  # that the window and the two plugins import from Qt.
  install(FILES ${KOTREL_WINDOWS_DEPS}/bin/Qt6Core.dll ${KOTREL_WINDOWS_DEPS}/bin/Qt6Gui.dll
                ${KOTREL_WINDOWS_DEPS}/bin/Qt6Widgets.dll DESTINATION .)
  # Qt's own texts in Chinese (file dialogs, standard buttons), in translations/ beside the window
  # where it looks first. The compiled file is the same on every system: Debian's
  # qt6-translations-l10n, of the same Qt version, gives it (Qt has none for Vietnamese).
  find_file(KOTREL_QT_TRANSLATION_ZH qtbase_zh_CN.qm PATHS /usr/share/qt6/translations
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(KOTREL_QT_TRANSLATION_ZH)
    install(FILES ${KOTREL_QT_TRANSLATION_ZH} DESTINATION translations)
  else()
    message(WARNING "qtbase_zh_CN.qm not found (Debian's qt6-translations-l10n): the installed "
                    "window will show Qt's own texts in English in Chinese too")
  endif()
endif()

# Only the libraries' DLLs and mingw's are carried; the rest are Windows' own.
install(RUNTIME_DEPENDENCY_SET kotrel_dlls
        DESTINATION .
        DIRECTORIES ${KOTREL_WINDOWS_DEPS}/bin ${KOTREL_WINDOWS_DEPS}/lib ${KOTREL_MINGW_RUNTIME_DIRS}
        PRE_INCLUDE_REGEXES "^(icu|libcurl|libsqlite3|libstdc\\+\\+|libgcc_s|libwinpthread)"
        PRE_EXCLUDE_REGEXES ".*")

# The installer (cpack -G NSIS, makensis from Debian's nsis): both programs with the above, a
# Start-menu entry for the window, an uninstaller, and the window offered in "Open With" for
# .srt files. It installs silently with /S (and /D=<folder>).
set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME "Kotrel SRT Translator")
set(CPACK_PACKAGE_VENDOR "Kotrel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "kotrel-srt-translator-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Kotrel SRT Translator")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "KotrelSRTTranslator")
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/icon/icon.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/icon/icon.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME kotrel-srt-translator.exe)
set(CPACK_NSIS_DISPLAY_NAME "Kotrel SRT Translator")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_PACKAGE_EXECUTABLES kotrel-srt-translator "Kotrel SRT Translator")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# A 64-bit installer (Debian's nsis has the amd64 stubs): it runs where the programs do, and
# installs into the 64-bit Program Files.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
# "Open With": the program as an application that opens .srt files (not taking over the
# default), removed again by the uninstaller.
set(app_key "Software\\\\Classes\\\\Applications\\\\kotrel-srt-translator.exe")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "
  WriteRegStr SHCTX '${app_key}\\\\shell\\\\open\\\\command' '' '\\\"$INSTDIR\\\\kotrel-srt-translator.exe\\\" \\\"%1\\\"'
  WriteRegStr SHCTX '${app_key}\\\\SupportedTypes' '.srt' ''
  WriteRegStr SHCTX 'Software\\\\Classes\\\\.srt\\\\OpenWithList\\\\kotrel-srt-translator.exe' '' ''")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
  DeleteRegKey SHCTX '${app_key}'
  DeleteRegKey SHCTX 'Software\\\\Classes\\\\.srt\\\\OpenWithList\\\\kotrel-srt-translator.exe'")
include(CPack)
