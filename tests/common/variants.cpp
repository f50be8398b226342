/*
 * Builds the VARIANTs that tests pass in and takes apart the arrays that come back. Single values
 * go through holding, which pairs a type tag with its payload; two-dimensional arrays go through
 * array_of, which asks a callback for each element. In the other direction result_elements checks
 * the shape and copies the elements out, and points_of turns those into points. Mismatches in a
 * result are recorded as test failures rather than thrown, so reading goes on where it can.
 */
#include "tests/common/variants.h"

#include <gtest/gtest.h>

#include <limits>

#include "worksheet/error.h"

namespace quorvel::test {

namespace {

// `fill` must write the union member that matches `type`, since later readers choose the member by
// the tag alone. Types without a payload, such as VT_NULL, leave it empty.
Variant holding(VARTYPE type, const std::function<void(VARIANT&)>& fill) {
  Variant v;
  V_VT(&v.get()) = type;
  fill(v.get());
  return v;
}

}  // namespace

Variant from_string(std::wstring_view text) {
  automation::Bstr string(text);
  // release() gives the string up to the VARIANT, so that it has one owner and is freed once.
  return holding(VT_BSTR, [&](VARIANT& v) { V_BSTR(&v) = string.release(); });
}

Variant from_date(double serial) {
  return holding(VT_DATE, [&](VARIANT& v) { V_DATE(&v) = serial; });
}

Variant from_currency(int64_t ten_thousandths) {
  // A CY is an integer scaled by 10,000: 15000 stands for 1.5.
  return holding(VT_CY, [&](VARIANT& v) { V_CY(&v).int64 = ten_thousandths; });
}

Variant null_value() {
  return holding(VT_NULL, [](VARIANT&) {});
}

Variant error_value(SCODE code) {
  return holding(VT_ERROR, [&](VARIANT& v) { V_ERROR(&v) = code; });
}

Variant from_dispatch(IDispatch* object) {
  // The VARIANT needs a reference of its own, because clearing it releases one; without share()
  // that would be the caller's.
  return holding(VT_DISPATCH, [&](VARIANT& v) { V_DISPATCH(&v) = ComRef<IDispatch>::share(object).detach(); });
}

Variant reference_to(VARIANT& target) {
  // Only the address is stored, so `target` must outlive the returned Variant.
  return holding(VT_BYREF | VT_VARIANT, [&](VARIANT& v) { V_VARIANTREF(&v) = &target; });
}

Variant null_reference(VARTYPE type) {
  return holding(VT_BYREF | type, [](VARIANT& v) { V_BYREF(&v) = nullptr; });
}


Variant worksheet_error(int code) {
  // Code 2015 (0x7DF) becomes 0x800A07DF.
  return error_value(MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, code));
}

Variant array_of(VARTYPE element_type, Bounds rows, Bounds columns,
                 const std::function<Variant(int32_t, int32_t)>& element) {
  // Built directly, so that a dimension may also have no elements at all.
  SAFEARRAYBOUND bounds[2] = {
      {static_cast<ULONG>(int64_t{rows.upper} - rows.lower + 1), rows.lower},
      {static_cast<ULONG>(int64_t{columns.upper} - columns.lower + 1), columns.lower}};
  // Rows are the first dimension, so indices below run {row, column}. Bounds {1, 0} give 0 - 1 + 1
  // = 0 elements, and the loops then never call `element`.
  automation::SafeArray array(SafeArrayCreate(element_type, 2, bounds));
  if (!array.get()) throw Error(ErrorKind::OutOfMemory);
  for (int32_t r = rows.lower; r <= rows.upper; ++r) {
    for (int32_t c = columns.lower; c <= columns.upper; ++c) {
      Variant value = element(r, c);
      LONG indices[2] = {r, c};
      if (element_type == VT_VARIANT) {
        // SafeArrayPutElement copies the VARIANT, so `value` still owns its content and frees it
        // at the end of this pass.
        automation::check(SafeArrayPutElement(array.get(), indices, &value.get()));
        continue;
      }
      Variant typed;
      automation::check(VariantChangeType(typed.out(), &value.get(), 0, element_type));
      void* data = nullptr;
      // SafeArrayPutElement takes strings and interface pointers as the pointer itself, but other
      // types as the address of the data. A DECIMAL overlays the whole VARIANT instead of sitting
      // in the inner union, so it needs its own address. The remaining types start at the same
      // place in that union, so the address of V_UI1 serves them whatever their size.
      switch (element_type) {
        case VT_BSTR: data = V_BSTR(&typed.get()); break;
        case VT_DISPATCH: data = V_DISPATCH(&typed.get()); break;
        case VT_UNKNOWN: data = V_UNKNOWN(&typed.get()); break;
        case VT_DECIMAL: data = &V_DECIMAL(&typed.get()); break;
        default: data = &V_UI1(&typed.get()); break;
      }
      automation::check(SafeArrayPutElement(array.get(), indices, data));
    }
  }
  return Variant::owning_array(array.release(), element_type);
}

Variant points_array(const std::vector<Point>& points, VARTYPE element_type, int32_t lower) {
  const int32_t n = static_cast<int32_t>(points.size());
  // The upper bounds stay n and 2 whatever `lower` is: three points with `lower` 0 make rows 0..3
  // and columns 0..2, the real data still starting at 1.
  return array_of(element_type, {lower, n}, {lower, 2}, [&](int32_t r, int32_t c) {
    if (r < 1 || c < 1) {
      // Never to be read: text that converts to nothing, or a NaN that
      // would show in any result it reached.
      return element_type == VT_R8 ? Variant::from_double(std::numeric_limits<double>::quiet_NaN())
                                   : from_string(L"never read");
    }
    const Point& p = points[static_cast<size_t>(r) - 1];
    return Variant::from_double(c == 1 ? p.x : p.y);
  });
}

Variant typed_points(const std::vector<Point>& points, VARTYPE type) {
  const int32_t n = static_cast<int32_t>(points.size());
  return array_of(VT_VARIANT, {1, n}, {1, 2}, [&](int32_t r, int32_t c) {
    const Point& p = points[static_cast<size_t>(r) - 1];
    Variant number = Variant::from_double(c == 1 ? p.x : p.y);
    Variant typed;
    // Converted here because array_of stores elements of a VT_VARIANT array as they are.
    automation::check(VariantChangeType(typed.out(), &number.get(), 0, type));
    return typed;
  });
}

Variant vector_of(int32_t n) {
  automation::SafeArray array = automation::SafeArray::create(VT_VARIANT, Bounds{1, n});
  return Variant::owning_array(array.release(), VT_VARIANT);
}

std::vector<std::vector<Variant>> result_elements(const VARIANT& result) {
  std::vector<std::vector<Variant>> rows;
  // With another tag V_ARRAY would read the wrong union member, so nothing further is touched.
  if (V_VT(&result) != (VT_ARRAY | VT_VARIANT)) {
    ADD_FAILURE() << "the result is not an array of VARIANT but vt " << V_VT(&result);
    return rows;
  }
  SAFEARRAY* array = V_ARRAY(&result);
  LONG lower_row = 0, upper_row = 0, lower_column = 0, upper_column = 0;
  EXPECT_EQ(SafeArrayGetDim(array), 2u);
  SafeArrayGetLBound(array, 1, &lower_row);
  SafeArrayGetUBound(array, 1, &upper_row);
  SafeArrayGetLBound(array, 2, &lower_column);
  SafeArrayGetUBound(array, 2, &upper_column);
  EXPECT_EQ(lower_row, 1);
  EXPECT_EQ(lower_column, 1);
  EXPECT_EQ(upper_column, 2);
  for (LONG r = lower_row; r <= upper_row; ++r) {
    std::vector<Variant> row;
    for (LONG c = lower_column; c <= upper_column; ++c) {
      LONG indices[2] = {r, c};
      // SafeArrayGetElement makes a copy, so the returned elements do not depend on `result`
      // staying alive.
      Variant element;
      EXPECT_HRESULT_SUCCEEDED(SafeArrayGetElement(array, indices, element.out()));
      row.push_back(std::move(element));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

namespace {

std::vector<Point> points_of(const VARIANT& result, bool empty_reads_as_zero) {
  std::vector<Point> points;
  for (const std::vector<Variant>& row : result_elements(result)) {
    // An empty or mistyped element leaves its 0 in place and the row is still added, so later rows
    // keep their numbers in the failure messages.
    double xy[2] = {0, 0};
    for (size_t c = 0; c < 2 && c < row.size(); ++c) {
      if (row[c].type() == VT_R8) xy[c] = V_R8(&row[c].get());
      else if (row[c].type() != VT_EMPTY || !empty_reads_as_zero)
        ADD_FAILURE() << "row " << points.size() + 1 << ": an element of vt " << row[c].type();
    }
    points.push_back({xy[0], xy[1]});
  }
  return points;
}

}  // namespace

std::vector<Point> result_points(const VARIANT& result) { return points_of(result, true); }

std::vector<Point> result_doubles(const VARIANT& result) { return points_of(result, false); }

}  // namespace quorvel::test
