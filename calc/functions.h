// The three worksheet functions over Calc's arguments (calc/any_cells.h).
// Every failure leaves as the one exception Calc shows as #VALUE!: a
// com.sun.star.uno.RuntimeException whose message is the macro error's
// number and text ("13 Type mismatch"), for macro code that calls the
// service directly.
#pragma once

#include <com/sun/star/uno/Any.hxx>

#include "calc/any_cells.h"

namespace quorvel::calc {

AnyRows quorvel_of(const com::sun::star::uno::Any& xyRangeArray, const com::sun::star::uno::Any& condRangeVector,
                   const com::sun::star::uno::Any& order, const com::sun::star::uno::Any& ratio);
// Blended's order is passed by value: UNO has no argument a call writes
// back, so its increment is not seen by the caller.
AnyRows blended_of(const com::sun::star::uno::Any& PolyxyRangeArray, const com::sun::star::uno::Any& order);
AnyRows distance_of(const com::sun::star::uno::Any& PolyxyRangeArray, const com::sun::star::uno::Any& ratio);

}  // namespace quorvel::calc
