// The one translation unit that defines the storage of the GUIDs the
// generated headers declare.
#include <windows.h>
#include <ole2.h>
#include <initguid.h>

#include "addin/generated_interfaces.h"
