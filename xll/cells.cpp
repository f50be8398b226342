/*
 * Turns cells into VARIANTs, one at a time by cell type, and turns a whole block into a
 * two-dimensional array by running each of its cells through that same conversion, so an array
 * element and a cell read alone convert alike.
 */
#include "xll/cells.h"

#include <cstring>

#include "xll/host.h"

namespace quorvel::xll {

using automation::Bounds;
using automation::SafeArray;
using automation::Variant;

Variant cell_variant(const XLOPER12& cell) {
  Variant value;
  VARIANT& v = value.get();
  switch (type_of(cell)) {
    case xltypeNum:
      return Variant::from_double(cell.val.num);
    case xltypeInt:
      return Variant::from_double(static_cast<double>(cell.val.w));
    case xltypeBool:
      return Variant::from_bool(cell.val.xbool != 0);
    case xltypeStr: {
      const std::wstring_view text = text_of(cell);
      automation::Bstr string(text);
      V_VT(&v) = VT_BSTR;
      V_BSTR(&v) = string.release();
      return value;
    }
    case xltypeErr:
      V_VT(&v) = VT_ERROR;
      // For example #VALUE!, code 15, becomes 0x800A07DF.
      V_ERROR(&v) = automation_error(cell.val.err);
      return value;
    case xltypeMissing:
      return Variant::missing();
    default:  // blank
      return value;
  }
}

Variant CellBlock::variant_array() const {
  // A block that is no grid has -1 for both bounds; stopping here keeps them from being used as
  // array bounds.
  if (!cells_) raise(ErrorKind::TypeMismatch);
  SafeArray array = SafeArray::create(VT_VARIANT, Bounds{1, rows_}, Bounds{1, columns_});
  automation::ArrayLock lock(array.get());
  for (int32_t r = 1; r <= rows_; ++r) {
    for (int32_t c = 1; c <= columns_; ++c) {
      Variant element = cell_variant(at(r, c));
      element.move_to(*static_cast<VARIANT*>(lock.element(r, c)));
    }
  }
  return Variant::owning_array(array.release(), VT_VARIANT);
}

}  // namespace quorvel::xll
