# Fails when the program's sources start a shell or another program, or turn TLS checks off.
# Run as: cmake -DSOURCE_DIR=<src> -P source_scan.cmake
file(GLOB_RECURSE sources "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.hpp")
set(patterns
  "[^_a-zA-Z]system[ ]*\\("
  "popen[ ]*\\("
  "exec[lv]p?e?[ ]*\\("
  "posix_spawn"
  "QProcess"
  "CURLOPT_SSL_VERIFYPEER[ ]*,[ ]*0"
  "CURLOPT_SSL_VERIFYHOST[ ]*,[ ]*0"
  "CURLOPT_SSL_VERIFYPEER[ ]*,[ ]*0L"
  "CURLOPT_SSL_VERIFYHOST[ ]*,[ ]*0L")
set(found "")
foreach(source ${sources})
  file(STRINGS "${source}" lines)
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    foreach(pattern ${patterns})
      if(line MATCHES "${pattern}")
        string(APPEND found "${source}:${n}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Forbidden calls found:\n${found}")
endif()
message(STATUS "No shell, no spawned programs, TLS checks on.")
