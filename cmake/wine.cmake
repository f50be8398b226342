# Test programs of a cross build run under Wine, in a private prefix of this
# build tree that is created, once and completely, as part of the build.
set(QUORVEL_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh;${QUORVEL_WINE_ARCH};${QUORVEL_WINE_PREFIX})
add_custom_command(
  OUTPUT ${QUORVEL_WINE_PREFIX}/.quorvel-ready
  COMMAND ${PROJECT_SOURCE_DIR}/cmake/wine-prefix.sh ${QUORVEL_WINE_ARCH} ${QUORVEL_WINE_PREFIX}
  COMMENT "Creating the ${QUORVEL_WINE_ARCH} Wine prefix"
  VERBATIM)
add_custom_target(wine_prefix ALL DEPENDS ${QUORVEL_WINE_PREFIX}/.quorvel-ready)
