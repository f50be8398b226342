// What the DLL's module file keeps for the rest of the component: the object
// and lock counts that decide when the DLL may unload, and the type
// descriptions of _QuorvelFunctions from the embedded type library.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

namespace quorvel::addin {

// Every QuorvelFunctions object counts itself from construction to
// destruction.
void object_created() noexcept;
void object_destroyed() noexcept;

// The full path of Quorvel.dll.
std::wstring module_path();

// The two halves of the dual interface _QuorvelFunctions, from the type
// library embedded in this DLL (loaded from the DLL's own file, so it serves
// before and without registration; loaded once, then kept):
//   dispatch: the dispatch description that clients see (GetTypeInfo);
//   vtable:   the method-table description, which lists each method's
//             parameters as Invoke checks the arguments against them.
// Both come back with a reference for the caller.
HRESULT functions_type_info(ITypeInfo** dispatch, ITypeInfo** vtable) noexcept;

}  // namespace quorvel::addin
