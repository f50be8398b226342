// What the add-in tells Excel about its functions, and their registration at
// open and removal at close.
#pragma once

#include <string_view>
#include <vector>

#include "worksheet/function_help.h"

namespace quorvel::xll {

struct FunctionInfo {
  std::wstring_view export_name;  // the procedure Excel calls
  std::wstring_view type_text;    // result and argument types, then the suffixes
  // The name in formulas, the argument names and the help every host shows.
  const worksheet::FunctionHelp& help;
};

inline constexpr std::wstring_view category = L"Quorvel";
inline constexpr std::wstring_view display_name = L"Quorvel Functions";

// Quorvel, Blended, distance.
const std::vector<FunctionInfo>& functions();

// Registers every function (at xlAutoOpen); a function already registered
// by this add-in is removed first. True when all were registered.
bool register_functions() noexcept;
// Unregisters every function and deletes its name (at xlAutoClose).
void unregister_functions() noexcept;

}  // namespace quorvel::xll
