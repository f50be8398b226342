# Lists every GoogleTest case in ctest by name. Discovery runs when ctest
# starts, so the cases of a cross-built program are listed by running it
# through the emulator (Wine) too.
function(quorvel_discover_tests target)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 300 ${ARGN})
endfunction()

# Where a test program finds the shared fixtures: the same folder for the
# native and the Wine builds (Wine sees the Unix root as drive Z:).
if(WIN32)
  set(QUORVEL_FIXTURE_DIR "Z:${PROJECT_SOURCE_DIR}/tests/fixtures")
else()
  set(QUORVEL_FIXTURE_DIR "${PROJECT_SOURCE_DIR}/tests/fixtures")
endif()
