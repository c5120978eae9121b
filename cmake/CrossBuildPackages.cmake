# What a cross build takes from the build machine instead of finding it for
# the target: the header-only libraries CLI11 and nlohmann-json, and
# GoogleTest, compiled here from Debian's sources.
#
# The header-only libraries live in /usr/include, which must never be on a
# cross compiler's include path (the build machine's C library is there too),
# so only their own folders are linked into the build tree.
set(QUORRIN_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
foreach(folder CLI nlohmann)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: install libcli11-dev and nlohmann-json3-dev")
  endif()
  file(MAKE_DIRECTORY ${QUORRIN_HOST_HEADERS})
  file(CREATE_LINK /usr/include/${folder} ${QUORRIN_HOST_HEADERS}/${folder} SYMBOLIC)
endforeach()
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${QUORRIN_HOST_HEADERS})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${QUORRIN_HOST_HEADERS})

if(QUORRIN_BUILD_TESTS)
  set(QUORRIN_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest's sources for a cross build")
  if(NOT EXISTS ${QUORRIN_GOOGLETEST_SOURCES}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${QUORRIN_GOOGLETEST_SOURCES}: install googletest")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  # Included before the project sets its warning flags: GoogleTest's own
  # code is not held to them.
  add_subdirectory(${QUORRIN_GOOGLETEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # GoogleTest's own CMakeLists.txt names its targets GTest::gtest and so on.
endif()
