#include "tests/worksheet/support.h"

#include <objbase.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "worksheet/functions.h"

namespace quorvel::test {
namespace {

// Counts the blocks of COM task memory that are alive. Registered once for
// the whole program; every CoTaskMemAlloc and CoTaskMemFree passes here.
class TaskMemorySpy final : public IMallocSpy {
 public:
  long live() const { return live_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IMallocSpy) {
      *object = static_cast<IMallocSpy*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }   // a static object
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T size) override { return size; }
  void* STDMETHODCALLTYPE PostAlloc(void* block) override {
    if (block) ++live_;
    return block;
  }
  void* STDMETHODCALLTYPE PreFree(void* block, BOOL spied) override {
    if (block && spied) --live_;
    return block;
  }
  void STDMETHODCALLTYPE PostFree(BOOL) override {}
  SIZE_T STDMETHODCALLTYPE PreRealloc(void* block, SIZE_T size, void** new_request,
                                      BOOL spied) override {
    realloc_from_ = block;
    realloc_spied_ = spied;
    *new_request = block;
    return size;
  }
  void* STDMETHODCALLTYPE PostRealloc(void* block, BOOL) override {
    // A reallocation from nothing allocates, one to nothing frees.
    if (!realloc_from_ && block) ++live_;
    if (realloc_from_ && realloc_spied_ && !block) --live_;
    return block;
  }
  void* STDMETHODCALLTYPE PreGetSize(void* block, BOOL) override { return block; }
  SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T size, BOOL) override { return size; }
  void* STDMETHODCALLTYPE PreDidAlloc(void* block, BOOL) override { return block; }
  int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int answer) override { return answer; }
  void STDMETHODCALLTYPE PreHeapMinimize() override {}
  void STDMETHODCALLTYPE PostHeapMinimize() override {}

 private:
  long live_ = 0;
  void* realloc_from_ = nullptr;
  BOOL realloc_spied_ = FALSE;
};

TaskMemorySpy spy;

// The worksheet functions run on the apartment thread that created their
// object, as Excel calls them.
class ComEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    ASSERT_HRESULT_SUCCEEDED(CoRegisterMallocSpy(&spy));
  }
  void TearDown() override {
    CoRevokeMallocSpy();
    CoUninitialize();
  }
};

[[maybe_unused]] ::testing::Environment* const com_environment =
    ::testing::AddGlobalTestEnvironment(new ComEnvironment);

bool bstr_cache_disabled() { return GetEnvironmentVariableW(L"OANOCACHE", nullptr, 0) != 0; }

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

}  // namespace

long live_task_memory() { return spy.live(); }

void WorksheetTest::SetUp() { baseline_ = live_task_memory(); }

void WorksheetTest::TearDown() {
  ASSERT_TRUE(bstr_cache_disabled())
      << "run with OANOCACHE=1 (ctest does): oleaut32's BSTR cache hides what is freed";
  EXPECT_EQ(live_task_memory(), baseline_) << "BSTR or SAFEARRAY blocks left behind";
}

Variant CellValue::make() const {
  switch (kind) {
    case Kind::Empty: return Variant();
    case Kind::Null: return Variant::null();
    case Kind::Number: return Variant::from_double(number);
    case Kind::Text: return Variant::from_string(text);
    case Kind::Boolean: return Variant::from_bool(number != 0);
    case Kind::Date: return Variant::from_date(number);
    case Kind::Error: return worksheet_error(static_cast<int>(number));
    case Kind::Missing: return test::missing();
    case Kind::Array:
      return array_of(VT_VARIANT, {1, 1}, {1, 1}, [](int32_t, int32_t) {
        return Variant::from_double(1);
      });
  }
  return Variant();
}

void PrintTo(const CellValue& value, std::ostream* out) {
  switch (value.kind) {
    case CellValue::Kind::Empty: *out << "empty"; break;
    case CellValue::Kind::Null: *out << "null"; break;
    case CellValue::Kind::Number: *out << value.number; break;
    case CellValue::Kind::Text: *out << '"' << narrow(value.text) << '"'; break;
    case CellValue::Kind::Boolean: *out << (value.number != 0 ? "TRUE" : "FALSE"); break;
    case CellValue::Kind::Date: *out << "date " << value.number; break;
    case CellValue::Kind::Error: *out << "error " << value.number; break;
    case CellValue::Kind::Missing: *out << "missing"; break;
    case CellValue::Kind::Array: *out << "array"; break;
  }
}

Variant missing() { return Variant::from_error(DISP_E_PARAMNOTFOUND); }

Variant worksheet_error(int code) {
  return Variant::from_error(MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, code));
}

Variant array_of(VARTYPE element_type, Bounds rows, Bounds columns,
                 const std::function<Variant(int32_t, int32_t)>& element) {
  // Built directly, so that a dimension may also have no elements at all.
  SAFEARRAYBOUND bounds[2] = {
      {static_cast<ULONG>(int64_t{rows.upper} - rows.lower + 1), rows.lower},
      {static_cast<ULONG>(int64_t{columns.upper} - columns.lower + 1), columns.lower}};
  worksheet::SafeArray array(SafeArrayCreate(element_type, 2, bounds));
  if (!array.get()) throw Error(ErrorKind::OutOfMemory);
  for (int32_t r = rows.lower; r <= rows.upper; ++r) {
    for (int32_t c = columns.lower; c <= columns.upper; ++c) {
      Variant value = element(r, c);
      LONG indices[2] = {r, c};
      if (element_type == VT_VARIANT) {
        worksheet::check(SafeArrayPutElement(array.get(), indices, &value.get()));
        continue;
      }
      Variant typed;
      worksheet::check(VariantChangeType(typed.out(), &value.get(), 0, element_type));
      void* data = nullptr;
      switch (element_type) {
        case VT_BSTR: data = V_BSTR(&typed.get()); break;
        case VT_DISPATCH: data = V_DISPATCH(&typed.get()); break;
        case VT_UNKNOWN: data = V_UNKNOWN(&typed.get()); break;
        case VT_DECIMAL: data = &V_DECIMAL(&typed.get()); break;
        default: data = &V_UI1(&typed.get()); break;
      }
      worksheet::check(SafeArrayPutElement(array.get(), indices, data));
    }
  }
  return Variant::owning_array(array.release(), element_type);
}

Variant points_array(const std::vector<Point>& points, VARTYPE element_type, int32_t lower) {
  const int32_t n = static_cast<int32_t>(points.size());
  return array_of(element_type, {lower, n}, {lower, 2}, [&](int32_t r, int32_t c) {
    if (r < 1 || c < 1) {
      // Never to be read: text that converts to nothing, or a NaN that
      // would show in any result it reached.
      return element_type == VT_R8 ? Variant::from_double(std::numeric_limits<double>::quiet_NaN())
                                   : Variant::from_string(L"never read");
    }
    const Point& p = points[static_cast<size_t>(r) - 1];
    return Variant::from_double(c == 1 ? p.x : p.y);
  });
}

Variant vector_of(int32_t n) {
  worksheet::SafeArray array = worksheet::SafeArray::create(VT_VARIANT, Bounds{1, n});
  return Variant::owning_array(array.release(), VT_VARIANT);
}

Variant run_quorvel(Variant& points, Variant& selection, Variant& order, Variant& ratio) {
  Variant result;
  worksheet::quorvel(&points.get(), &selection.get(), &order.get(), &ratio.get(), result.out());
  return result;
}

Variant run_quorvel(Variant& points) {
  Variant selection = missing(), order = missing(), ratio = missing();
  return run_quorvel(points, selection, order, ratio);
}

Variant run_blended(Variant& polygon, LONG& order) {
  Variant result;
  worksheet::blended(&polygon.get(), &order, result.out());
  return result;
}

Variant run_distance(Variant& polygon, double ratio) {
  Variant result;
  worksheet::distance(&polygon.get(), &ratio, result.out());
  return result;
}

std::optional<ErrorKind> raised(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.kind();
  } catch (const worksheet::HostError& e) {
    ADD_FAILURE() << "host error 0x" << std::hex << static_cast<unsigned long>(e.hresult());
  }
  return std::nullopt;
}

std::vector<std::vector<Variant>> result_elements(const VARIANT& result) {
  std::vector<std::vector<Variant>> rows;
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
      Variant element;
      EXPECT_HRESULT_SUCCEEDED(SafeArrayGetElement(array, indices, element.out()));
      row.push_back(std::move(element));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<Point> result_points(const VARIANT& result) {
  std::vector<Point> points;
  for (const std::vector<Variant>& row : result_elements(result)) {
    double xy[2] = {0, 0};
    for (size_t c = 0; c < 2 && c < row.size(); ++c) {
      if (row[c].type() == VT_R8) xy[c] = V_R8(&row[c].get());
      else if (row[c].type() != VT_EMPTY) ADD_FAILURE() << "an element of vt " << row[c].type();
    }
    points.push_back({xy[0], xy[1]});
  }
  return points;
}

::testing::AssertionResult same_bits(const std::vector<Point>& expected,
                                     const std::vector<Point>& actual) {
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure()
           << "expected " << expected.size() << " rows, got " << actual.size();
  for (size_t i = 0; i < expected.size(); ++i) {
    if (std::memcmp(&expected[i], &actual[i], sizeof(Point)) != 0) {
      std::ostringstream message;
      message.precision(17);
      message << "row " << i + 1 << ": expected " << expected[i].x << " " << expected[i].y
              << ", got " << actual[i].x << " " << actual[i].y;
      return ::testing::AssertionFailure() << message.str();
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace quorvel::test
