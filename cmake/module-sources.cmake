# What Quorvel.dll and Quorvel.xll share in how they are built: each module
# compiles its own copy of the sources of the static libraries it rests on,
# with QUORVEL_DLL_CXX_COMPILER (the toolchain's win32-thread-model compiler)
# when the toolchain names one, while the libraries themselves, built with
# the posix-thread-model compiler, serve the test programs.
# Included by each module's folder: the variable below is the folder's own.

# The release archive's folder of this build's modules: x86 for 32-bit
# Excel, x64 for 64-bit.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "i686")
  set(QUORVEL_DIST_ARCH x86)
else()
  set(QUORVEL_DIST_ARCH x64)
endif()

# The absolute paths of every source of the named libraries, appended to `out`.
function(quorvel_sources_of out)
  set(collected ${${out}})
  foreach(library ${ARGN})
    get_target_property(sources ${library} SOURCES)
    get_target_property(source_dir ${library} SOURCE_DIR)
    foreach(source ${sources})
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
      list(APPEND collected ${source})
    endforeach()
  endforeach()
  set(${out} ${collected} PARENT_SCOPE)
endfunction()

# Builds `target` with the module compiler, carries no symbols in a release,
# and on i686 exports the .def's undecorated names.
function(quorvel_module target)
  if(QUORVEL_DLL_CXX_COMPILER)
    set(compiler ${PROJECT_SOURCE_DIR}/cmake/use-compiler.sh ${QUORVEL_DLL_CXX_COMPILER})
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${compiler}"
                                               CXX_LINKER_LAUNCHER "${compiler}")
  endif()
  target_link_options(${target} PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "i686")
    # The .def names the exports without the stdcall decoration (@N).
    target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup)
  endif()
endfunction()
