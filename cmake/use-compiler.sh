#!/bin/sh
# A compiler launcher that runs another compiler in place of the one CMake
# chose, with the same arguments: the targets of the DLL are compiled and
# linked by the win32-thread-model twin of the build's compiler.
#   use-compiler.sh COMPILER CMAKES-COMPILER ARGS...
compiler=$1
shift 2
exec "$compiler" "$@"
