# What a cross build takes from the build machine, so that the cross compiler needs nothing
# installed for its own target: nlohmann/json's, CLI11's and cpp-httplib's headers (copied, because the
# host's /usr/include as a whole would hand the cross compiler the host's C library) and
# GoogleTest built from its sources with the same compiler.
find_path(KOTREL_HOST_NLOHMANN_INCLUDE nlohmann/json.hpp
          PATHS /usr/include /usr/local/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(COPY ${KOTREL_HOST_NLOHMANN_INCLUDE}/nlohmann
     DESTINATION ${CMAKE_BINARY_DIR}/host-headers)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/host-headers)
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

# CLI11 (the command line's options) the same way, for the builds that have the command line.
if(NOT KOTREL_PORTABLE_ONLY)
  find_path(KOTREL_HOST_CLI11_INCLUDE CLI/CLI.hpp
            PATHS /usr/include /usr/local/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(COPY ${KOTREL_HOST_CLI11_INCLUDE}/CLI DESTINATION ${CMAKE_BINARY_DIR}/host-headers)
  add_library(kotrel_cli11 INTERFACE)
  target_include_directories(kotrel_cli11 SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/host-headers)
  add_library(CLI11::CLI11 ALIAS kotrel_cli11)
endif()

# cpp-httplib for the tests' fake translation server, the same way (one header); on Windows it
# needs the system's sockets and crypto API libraries.
if(KOTREL_BUILD_TESTS AND NOT KOTREL_PORTABLE_ONLY)
  find_path(KOTREL_HOST_HTTPLIB_INCLUDE httplib.h
            PATHS /usr/include /usr/local/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(COPY ${KOTREL_HOST_HTTPLIB_INCLUDE}/httplib.h DESTINATION ${CMAKE_BINARY_DIR}/host-headers)
  add_library(kotrel_httplib INTERFACE)
  target_include_directories(kotrel_httplib SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/host-headers)
  if(WIN32)
    target_link_libraries(kotrel_httplib INTERFACE ws2_32 crypt32)
  endif()
endif()

if(KOTREL_BUILD_TESTS)
  find_path(KOTREL_GOOGLETEST_SOURCE CMakeLists.txt
            PATHS /usr/src/googletest NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KOTREL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # It names its targets GTest::gtest, GTest::gtest_main and GTest::gmock, as the package does.
endif()
