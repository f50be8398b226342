// Excel's XLOPER12, the value every XLL argument and result is, and the
// numbers of the callbacks, types and errors this add-in uses. Declared here
// from the documented layout (one value union, then the 32-bit type at
// offset 24; 32 bytes on both bitnesses), checked by the asserts below.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace quorvel::xll {

using RW = INT32;
using COL = INT32;
using XCHAR = wchar_t;  // counted strings: str[0] is the length

struct XLREF12 {
  RW rwFirst;
  RW rwLast;
  COL colFirst;
  COL colLast;
};

struct XLMREF12 {
  WORD count;
  XLREF12 reftbl[1];  // count rectangles
};

struct XLOPER12 {
  union {
    double num;
    XCHAR* str;
    BOOL xbool;
    int err;
    int w;
    struct {
      WORD count;
      XLREF12 ref;
    } sref;
    struct {
      XLMREF12* lpmref;
      DWORD_PTR idSheet;
    } mref;
    struct {
      XLOPER12* lparray;
      RW rows;
      COL columns;
    } array;
  } val;
  DWORD xltype;
};

static_assert(sizeof(XLREF12) == 16);
static_assert(offsetof(XLMREF12, reftbl) == 4);
static_assert(sizeof(XLOPER12) == 32);
static_assert(offsetof(XLOPER12, xltype) == 24);
static_assert(offsetof(XLOPER12, val.sref.ref) == 4);
#ifdef _WIN64
static_assert(offsetof(XLOPER12, val.mref.idSheet) == 8);
static_assert(offsetof(XLOPER12, val.array.rows) == 8);
static_assert(offsetof(XLOPER12, val.array.columns) == 12);
#else
static_assert(offsetof(XLOPER12, val.mref.idSheet) == 4);
static_assert(offsetof(XLOPER12, val.array.rows) == 4);
static_assert(offsetof(XLOPER12, val.array.columns) == 8);
#endif

// xltype
inline constexpr DWORD xltypeNum = 0x1;
inline constexpr DWORD xltypeStr = 0x2;
inline constexpr DWORD xltypeBool = 0x4;
inline constexpr DWORD xltypeRef = 0x8;
inline constexpr DWORD xltypeErr = 0x10;
inline constexpr DWORD xltypeMulti = 0x40;
inline constexpr DWORD xltypeMissing = 0x80;
inline constexpr DWORD xltypeNil = 0x100;
inline constexpr DWORD xltypeSRef = 0x400;
inline constexpr DWORD xltypeInt = 0x800;
inline constexpr DWORD xlbitXLFree = 0x1000;
inline constexpr DWORD xlbitDLLFree = 0x4000;
// The type without the ownership bits.
inline constexpr DWORD type_of(const XLOPER12& value) { return value.xltype & ~(xlbitXLFree | xlbitDLLFree); }

// Worksheet error values (err)
inline constexpr int xlerrDiv0 = 7;
inline constexpr int xlerrValue = 15;
inline constexpr int xlerrNum = 36;
inline constexpr int xlerrNA = 42;

// Callback return codes
inline constexpr int xlretSuccess = 0;
inline constexpr int xlretInvXlfn = 2;
inline constexpr int xlretInvCount = 4;
inline constexpr int xlretInvXloper = 8;
inline constexpr int xlretFailed = 32;

// Callback function numbers
inline constexpr int xlFree = 0x4000;
inline constexpr int xlCoerce = 0x4002;
inline constexpr int xlGetName = 0x4009;
inline constexpr int xlfSetName = 88;
inline constexpr int xlfRegister = 149;
inline constexpr int xlfUnregister = 201;

// The host's entry for callbacks: the result comes last.
using MdCallBack12 = int(__stdcall*)(int function, int count, XLOPER12** arguments, XLOPER12* result);

// The sheet's extent: rows and columns are counted from 0 in references.
inline constexpr RW sheet_rows = 1048576;
inline constexpr COL sheet_columns = 16384;

}  // namespace quorvel::xll
