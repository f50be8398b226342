// What the statically linked C++ runtime keeps for a module (Quorvel.dll,
// Quorvel.xll), arranged so that unloading it gives all of it back: a host may load and unload an
// in-process server many times (CoFreeUnusedLibraries), and whatever one load
// keeps is lost for good.
//   - The runtime's per-thread exception state lives in the module's own
//     thread-local storage, which the loader gives every thread and frees
//     with the module (runtime_state.cpp replaces the runtime's version,
//     which takes a TLS index it never frees).
//   - The runtime's emergency exception pool is freed when the DLL unloads.
#pragma once

namespace quorvel::windows {

// Frees what the module kept for its lifetime: the memory its large tables
// keep between calls (geometry/kept_memory.h) and what the runtime
// allocated. Only while the module is being unloaded by FreeLibrary (not at
// process exit, when the system DLLs it calls may be gone already): no code
// of the module runs any more. Compiled into each module, never into a test
// program: it replaces parts of the runtime.
void release_module_memory() noexcept;

}  // namespace quorvel::windows
