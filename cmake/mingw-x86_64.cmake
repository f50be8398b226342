# 64-bit Windows, the DLL that 64-bit Excel loads.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
# The DLL is built with the win32 thread model: the posix model's runtime
# (winpthreads) takes thread-local storage indexes that it never gives back,
# one for every time a host loads and unloads the DLL. GoogleTest and the
# test programs need the posix model.
set(QUORVEL_DLL_CXX_COMPILER x86_64-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(QUORVEL_WIDL x86_64-w64-mingw32-widl)
set(QUORVEL_WIDL_TARGET -m64)
set(QUORVEL_WINE_ARCH win64)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
