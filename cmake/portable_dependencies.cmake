# What the build without ICU, libcurl and Qt takes from the build machine, so that a cross
# compiler needs nothing installed for its own target: nlohmann/json's headers (copied, because
# the host's /usr/include as a whole would hand the cross compiler the host's C library) and
# GoogleTest built from its sources with the same compiler.
find_path(KOTREL_HOST_NLOHMANN_INCLUDE nlohmann/json.hpp
          PATHS /usr/include /usr/local/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(COPY ${KOTREL_HOST_NLOHMANN_INCLUDE}/nlohmann
     DESTINATION ${CMAKE_BINARY_DIR}/host-headers)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/host-headers)
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

if(KOTREL_BUILD_TESTS)
  find_path(KOTREL_GOOGLETEST_SOURCE CMakeLists.txt
            PATHS /usr/src/googletest NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KOTREL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # It names its targets GTest::gtest, GTest::gtest_main and GTest::gmock, as the package does.
endif()
