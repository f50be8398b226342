# GoogleTest for the suites: an installed package (Debian's libgtest-dev),
# else built in this tree from Debian's sources (googletest). The cross
# builds always take the sources: no mingw-w64 build of GoogleTest is
# packaged, and their toolchains look for packages in the mingw-w64 root only.
# Without either the tree builds without its tests and says so: the tool
# alone needs no GoogleTest (scripts/test.sh fails a tree that has no tests).
set(QUORVEL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest's sources, built here when no installed GoogleTest is found")
find_package(GTest QUIET)
if(GTest_FOUND)
  message(STATUS "GoogleTest: the installed package")
elseif(EXISTS ${QUORVEL_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(STATUS "GoogleTest: built from ${QUORVEL_GOOGLETEST_SOURCE}")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${QUORVEL_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  message(WARNING "GoogleTest is missing: this tree builds without its tests. Install googletest "
                  "(scripts/install-deps.sh native) for them.")
  set(QUORVEL_TESTS OFF)
  return()
endif()
include(GoogleTest)
