#include "windows/runtime_state.h"

#include <windows.h>

#include <cstdint>

#include "geometry/kept_memory.h"

// The runtime's exception state for one thread: the exceptions being handled
// and the count of those thrown and not yet caught (libsupc++'s
// __cxa_eh_globals, which it reaches only through the two functions below).
namespace __cxxabiv1 {
struct __cxa_eh_globals;
}

// The module's TLS directory (mingw-w64's tlssup): the loader copies the
// template from StartAddressOfRawData into a block of every thread and keeps
// the blocks' slot in the variable AddressOfIndex names.
extern "C" const IMAGE_TLS_DIRECTORY _tls_used;

namespace __gnu_cxx {
// libstdc++'s release of its emergency exception pool.
void __freeres() noexcept;
}  // namespace __gnu_cxx

namespace {

struct ExceptionState {
  void* caught_exceptions;
  unsigned int uncaught_exceptions;
};

// The template of every thread's copy, in the module's TLS section (between
// the directory's start and end): zero, as a new thread's state must be.
__attribute__((section(".tls$QRV"), used)) ExceptionState exception_state_template = {nullptr, 0};

ExceptionState* this_threads_exception_state() noexcept {
  // The thread's table of TLS blocks: ThreadLocalStoragePointer of its TEB.
  char* const* blocks;
#ifdef _WIN64
  asm("movq %%gs:0x58, %0" : "=r"(blocks));
#else
  asm("movl %%fs:0x2C, %0" : "=r"(blocks));
#endif
  const ULONG slot = *reinterpret_cast<const ULONG*>(_tls_used.AddressOfIndex);
  const auto offset = reinterpret_cast<uintptr_t>(&exception_state_template) - _tls_used.StartAddressOfRawData;
  return reinterpret_cast<ExceptionState*>(blocks[slot] + offset);
}

}  // namespace

namespace __cxxabiv1 {
extern "C" __cxa_eh_globals* __cxa_get_globals() noexcept {
  return reinterpret_cast<__cxa_eh_globals*>(this_threads_exception_state());
}
extern "C" __cxa_eh_globals* __cxa_get_globals_fast() noexcept {
  return reinterpret_cast<__cxa_eh_globals*>(this_threads_exception_state());
}
}  // namespace __cxxabiv1

namespace quorvel::windows {

void release_module_memory() noexcept {
  quorvel::release_kept_memory();
  __gnu_cxx::__freeres();
}

}  // namespace quorvel::windows
