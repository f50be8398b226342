// The interfaces and identities that widl generates from the component's IDL
// files: the type library's (LIBID, CLSID, _QuorvelFunctions) and Office's
// add-in connection interface.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "quorvel_h.h"
#include "office_connection_h.h"
