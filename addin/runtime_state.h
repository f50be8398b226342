// What the statically linked C++ runtime keeps for the DLL, arranged so that
// unloading the DLL gives all of it back: a host may load and unload an
// in-process server many times (CoFreeUnusedLibraries), and whatever one load
// keeps is lost for good.
//   - The runtime's per-thread exception state lives in the module's own
//     thread-local storage, which the loader gives every thread and frees
//     with the module (runtime_state.cpp replaces the runtime's version,
//     which takes a TLS index it never frees).
//   - The runtime's emergency exception pool is freed when the DLL unloads.
#pragma once

namespace quorvel::addin {

// Frees what the runtime allocated for the module's lifetime. Only while the
// DLL is being unloaded by FreeLibrary: no code of the module runs any more.
void release_runtime_memory() noexcept;

}  // namespace quorvel::addin
