// The Office add-in registration record: the add-in data in the layout in
// which Microsoft's Office Add-In Designer (MSADDNDR.DLL, object
// "MSAddnDr.AddInInstance") takes it at registration. The component writes
// the Office add-in entry itself, from this record, exactly as the designer
// would; keeping the record makes the entry's data one static, checkable
// block.
//
// Layout (integers 32-bit little-endian, strings ANSI, each preceded by its
// length counting the terminating NUL, and ending with that NUL):
//   16 bytes   class id of the designer's AddInInstance object
//    4 bytes   size: the byte count of everything that follows
//   string     application key, e.g. "HKEY_CURRENT_USER\Software\Microsoft\Office\Excel"
//   string     friendly name
//   string     description
//    4 bytes   load behaviour
//   24 bytes   further settings, all zero
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quorvel::addin {

// {AC0714F7-3D04-11D1-AE7D-00A0C90F26F4}: MSAddnDr.AddInInstance.
inline constexpr GUID add_in_instance_class = {
    0xAC0714F7, 0x3D04, 0x11D1, {0xAE, 0x7D, 0x00, 0xA0, 0xC9, 0x0F, 0x26, 0xF4}};

struct OfficeAddinData {
  GUID designer_class;
  std::string application_key;
  std::string friendly_name;
  std::string description;
  uint32_t load_behavior;
};

// The record of Quorvel's add-in, as static bytes.
std::span<const unsigned char> quorvel_addin_record();

// Reads a record; nothing when it is malformed (a length running past the
// end, a string without its NUL, a size that disagrees with the content,
// further settings that are not all zero).
std::optional<OfficeAddinData> read_office_addin_record(std::span<const unsigned char> record);

}  // namespace quorvel::addin
