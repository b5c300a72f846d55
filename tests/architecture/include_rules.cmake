# Fails when a source under src/ includes against the direction of the layers:
#   platform  <-  engine  <-  settings, memory, cli  <-  ui
# Inside the engine, the root (failures, cancellation) and text/ stand below subtitle/, which stands
# below translation/ and job/; a translation client never includes the job. Qt is included only by
# the window (ui/ and its entry point, translator_gui.cpp).
# Run as: cmake -DSOURCE_DIR=<src> -P include_rules.cmake
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.hpp")

# Each rule: the folder a source is in (a regular expression over its path relative to src/),
# then the folders its includes must not name.
set(rules
  "^platform/|engine/ settings/ memory/ cli/ ui/"
  "^engine/|settings/ memory/ cli/ ui/"
  "^engine/[a-z_]+\\.[ch]pp$|engine/job/ engine/translation/ engine/subtitle/ engine/text/"
  "^engine/text/|engine/job/ engine/translation/ engine/subtitle/"
  "^engine/subtitle/|engine/job/ engine/translation/"
  "^engine/translation/|engine/job/"
  "^settings/|memory/ cli/ ui/"
  "^memory/|settings/ cli/ ui/"
  "^cli/|settings/ ui/")
set(qt_allowed "^ui/|^translator_gui\\.cpp$")

set(found "")
foreach(source ${sources})
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]*)" AND NOT source MATCHES "${qt_allowed}")
      string(APPEND found "${source}: Qt outside the window: ${line}\n")
    endif()
    if(NOT line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(target "${CMAKE_MATCH_1}")
    foreach(rule ${rules})
      string(FIND "${rule}" "|" bar)
      string(SUBSTRING "${rule}" 0 ${bar} from)
      math(EXPR rest "${bar} + 1")
      string(SUBSTRING "${rule}" ${rest} -1 forbidden)
      if(NOT source MATCHES "${from}")
        continue()
      endif()
      string(REPLACE " " ";" forbidden "${forbidden}")
      foreach(folder ${forbidden})
        string(FIND "${target}" "${folder}" at)
        if(at EQUAL 0)
          string(APPEND found "${source}: includes ${target} (${from} must not include ${folder})\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Includes against the layers:\n${found}")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources include along the layers.")
