// The add-in's results: every one on the heap, marked xlbitDLLFree, so that
// calls on several threads share nothing; Excel copies it and hands it back
// to xlAutoFree12, which frees it with free_result. A result that cannot be
// allocated is a null pointer, which Excel shows as #NUM!.
#pragma once

#include <string_view>

#include "xll/xloper.h"

#include <windows.h>
#include <oleauto.h>

namespace quorvel::xll {

XLOPER12* error_result(int code) noexcept;
XLOPER12* nil_result() noexcept;
XLOPER12* text_result(std::wstring_view text) noexcept;
// What Excel shows for the COM add-in's result VARIANT: a two-dimensional
// array as an xltypeMulti of the same shape (a double element as a number,
// an empty one as Nil), an empty result as Nil, a single value as itself.
XLOPER12* result_of(const VARIANT& result) noexcept;

void free_result(XLOPER12* result) noexcept;

}  // namespace quorvel::xll
