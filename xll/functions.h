// The three worksheet functions as the add-in exports them: the same
// worksheet code as the COM add-in's, on the cells Excel hands the add-in.
//   - A result the COM add-in returns as an array comes back as an
//     xltypeMulti of the same rows; an empty result as Nil; a call the COM
//     add-in fails, with whatever error, as #VALUE!.
//   - Nothing is written back into the caller's arguments: not the
//     selection table Quorvel leaves in a missing condRangeVector, nor
//     Blended's increment of its order.
// Every entry is thread-safe: it keeps nothing between calls and shares
// nothing with another call; its result is on the heap (results.h).
#pragma once

#include "xll/xloper.h"

extern "C" {
quorvel::xll::XLOPER12* __stdcall xll_quorvel(quorvel::xll::XLOPER12* xyRangeArray,
                                              quorvel::xll::XLOPER12* condRangeVector,
                                              quorvel::xll::XLOPER12* order, quorvel::xll::XLOPER12* ratio);
quorvel::xll::XLOPER12* __stdcall xll_blended(quorvel::xll::XLOPER12* PolyxyRangeArray,
                                              quorvel::xll::XLOPER12* order);
quorvel::xll::XLOPER12* __stdcall xll_distance(quorvel::xll::XLOPER12* PolyxyRangeArray,
                                               quorvel::xll::XLOPER12* ratio);
}
