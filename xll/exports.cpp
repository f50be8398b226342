// The entry points Excel looks up in an XLL, beside the functions'.
#include <windows.h>

#include "windows/runtime_state.h"
#include "xll/registration.h"
#include "xll/results.h"
#include "xll/xloper.h"

using namespace quorvel::xll;

extern "C" {

int __stdcall xlAutoOpen() {
  register_functions();
  return 1;
}

int __stdcall xlAutoClose() {
  unregister_functions();
  return 1;
}

void __stdcall xlAutoFree12(XLOPER12* result) { free_result(result); }

// The Add-in Manager asks with 1 for the add-in's name.
XLOPER12* __stdcall xlAddInManagerInfo12(XLOPER12* action) {
  const bool asks_name = action && ((type_of(*action) == xltypeNum && action->val.num == 1) ||
                                    (type_of(*action) == xltypeInt && action->val.w == 1));
  return asks_name ? text_result(display_name) : error_result(xlerrValue);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      DisableThreadLibraryCalls(instance);
      break;
    case DLL_PROCESS_DETACH:
      // FreeLibrary gives back what the module kept; at process exit (reserved
      // set) the process gives everything back anyway.
      if (reserved == nullptr) {
        quorvel::windows::release_module_memory();
      }
      break;
  }
  return TRUE;
}

}  // extern "C"
