# What the two mingw-w64 toolchains share. Each toolchain file names its
# processor, its target triplet (QUORVEL_MINGW_TRIPLET), widl's target and
# Wine's architecture, then includes this.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${QUORVEL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORVEL_MINGW_TRIPLET}-g++-posix)
# The DLL is built with the win32 thread model: the posix model's runtime
# (winpthreads) takes thread-local storage indexes that it never gives back,
# one for every time a host loads and unloads the DLL. GoogleTest and the
# test programs need the posix model.
set(QUORVEL_DLL_CXX_COMPILER ${QUORVEL_MINGW_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER ${QUORVEL_MINGW_TRIPLET}-windres)
set(QUORVEL_WIDL ${QUORVEL_MINGW_TRIPLET}-widl)
# Libraries, headers and CMake packages come from the mingw-w64 root only:
# the host's (its GoogleTest, for one) are native builds.
set(CMAKE_FIND_ROOT_PATH /usr/${QUORVEL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
