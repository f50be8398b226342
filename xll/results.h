// The add-in's results: every one on the heap, marked xlbitDLLFree, so that
// calls on several threads share nothing; Excel copies it and hands it back
// to xlAutoFree12, which frees it with free_result. A result that cannot be
// allocated is a null pointer, which Excel shows as #NUM!.
#pragma once

#include <optional>
#include <string_view>

#include "worksheet/result_table.h"
#include "xll/xloper.h"

namespace quorvel::xll {

XLOPER12* error_result(int code) noexcept;
XLOPER12* nil_result() noexcept;
XLOPER12* text_result(std::wstring_view text) noexcept;
// What Excel shows for a worksheet function's result: its rows as an
// xltypeMulti (a number or a date as a number, an empty element as Nil,
// null as #VALUE!, as the COM add-in's array shows), an empty result as Nil.
// A table taller than a sheet is #VALUE!.
XLOPER12* result_of(const std::optional<worksheet::ResultTable>& result) noexcept;

void free_result(XLOPER12* result) noexcept;

}  // namespace quorvel::xll
