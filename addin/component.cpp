/*
 * Fills the component's description once, on the first call, and returns the same read-only object
 * from then on.
 */
#include "addin/component.h"

#include "addin/generated_interfaces.h"
#include "addin/office_addin_record.h"

namespace quorvel::addin {

// Initialisation of the local static is thread-safe, and the designated initialisers must keep the
// order in which the struct declares its members.
const ComponentDescription& quorvel_component() {
  static const ComponentDescription description = {
      .type_library_name = L"Quorvel",
      .libid = LIBID_Quorvel,
      .major_version = 1,
      .minor_version = 0,
      .locale = 0,
#ifdef _WIN64
      .system = SYS_WIN64,
#else
      .system = SYS_WIN32,
#endif
      .class_name = L"QuorvelFunctions",
      .clsid = CLSID_QuorvelFunctions,
      .default_interface = IID__QuorvelFunctions,
      .prog_id = L"Quorvel.QuorvelFunctions",
      .threading_model = L"Apartment",
      .office_addin_record = quorvel_addin_record(),
  };
  return description;
}

}  // namespace quorvel::addin
