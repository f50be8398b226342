// The worksheet layer speaks the OLE Automation vocabulary (automation/)
// unqualified.
#pragma once

#include "automation/holders.h"
#include "automation/host_error.h"

namespace quorvel::worksheet {

using automation::ArrayLock;
using automation::Bounds;
using automation::Bstr;
using automation::check;
using automation::ComRef;
using automation::HostError;
using automation::raise_failure;
using automation::SafeArray;
using automation::Variant;

}  // namespace quorvel::worksheet
