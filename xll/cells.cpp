/*
 * Gives each kind of host cell its counterpart in the core and leaves conversion to the core's
 * rules.
 */
#include "xll/cells.h"

#include <cstring>

#include "xll/host.h"

namespace quorvel::xll {

worksheet::Cell core_cell(const XLOPER12& cell) noexcept {
  using worksheet::Cell;
  switch (type_of(cell)) {
    case xltypeNum: return Cell::of(cell.val.num);
    case xltypeInt: return Cell::of(static_cast<double>(cell.val.w));
    case xltypeBool: return Cell::boolean(cell.val.xbool != 0);
    case xltypeStr: {
      const std::wstring_view text = text_of(cell);
      // wchar_t has 16 bits on Windows, so the units are reinterpreted in place; the host cell
      // must outlive the result.
      return Cell::text_of({reinterpret_cast<const char16_t*>(text.data()), text.size()});
    }
    case xltypeErr: return Cell::error(cell.val.err);
    case xltypeMissing: return Cell::missing();
    default: return Cell::empty();  // blank
  }
}

}  // namespace quorvel::xll
