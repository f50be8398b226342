// The static description of the component: the one table of data from which
// registration, unregistration and the class object take every identity and
// name they use.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <span>

namespace quorvel::addin {

struct ComponentDescription {
  // The type library embedded as resource TYPELIB 1.
  const wchar_t* type_library_name;
  GUID libid;
  WORD major_version;
  WORD minor_version;
  LCID locale;
  SYSKIND system;  // the platform the library is registered for: this build's
  // The one creatable class.
  const wchar_t* class_name;
  CLSID clsid;
  IID default_interface;
  const wchar_t* prog_id;  // the library name, a point, the class name
  const wchar_t* threading_model;
  // The Office add-in registration record (office_addin_record.h).
  std::span<const unsigned char> office_addin_record;
};

const ComponentDescription& quorvel_component();

}  // namespace quorvel::addin
