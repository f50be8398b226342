/*
 * Tracks live COM task memory around each worksheet test and gives the suites their table values
 * and direct calls into the worksheet functions. A global test environment initializes COM and
 * registers one static allocation spy before the first test; the fixture notes the spy's count in
 * SetUp and compares it in TearDown. In between, tests build VARIANTs from table entries, pass
 * them through the run functions and turn thrown errors into values to compare.
 */
#include "tests/worksheet/support.h"

#include <objbase.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "worksheet/ole/functions.h"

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
  // Sizes and block pointers pass through the spy unchanged, with no header added, so the free,
  // realloc and size hooks have no offset to undo.
  SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T size) override { return size; }
  void* STDMETHODCALLTYPE PostAlloc(void* block) override {
    if (block) ++live_;
    return block;
  }
  // A block allocated before the spy was registered arrives with spied false; it was never
  // counted, so subtracting it would push the count too low.
  void* STDMETHODCALLTYPE PreFree(void* block, BOOL spied) override {
    if (block && spied) --live_;
    return block;
  }
  void STDMETHODCALLTYPE PostFree(BOOL) override {}
  // PostRealloc is given only the new block, so the old pointer and its spied flag are kept here
  // for it. COM serializes each pre and post pair, so one pair of fields is enough.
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

// The initializer registers the environment before main runs the tests; googletest owns and
// deletes the object.
[[maybe_unused]] ::testing::Environment* const com_environment =
    ::testing::AddGlobalTestEnvironment(new ComEnvironment);

// With no buffer the call returns the size needed, terminator included: 2 for the value 1, and 0
// when the variable is not set.
bool bstr_cache_disabled() { return GetEnvironmentVariableW(L"OANOCACHE", nullptr, 0) != 0; }

// Keeps just the low byte of each character, which is enough for ASCII text in failure messages.
std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

}  // namespace

long live_task_memory() { return spy.live(); }

void WorksheetTest::SetUp() { baseline_ = live_task_memory(); }

// Runs after the test body's locals are destroyed but before the fixture's members are, so a BSTR
// still held by a member counts as left behind.
void WorksheetTest::TearDown() {
  ASSERT_TRUE(bstr_cache_disabled())
      << "run with OANOCACHE=1 (ctest does): oleaut32's BSTR cache hides what is freed";
  EXPECT_EQ(live_task_memory(), baseline_) << "BSTR or SAFEARRAY blocks left behind";
}

Variant CellValue::make() const {
  switch (kind) {
    case Kind::Empty: return Variant();
    case Kind::Null: return null_value();
    case Kind::Number: return Variant::from_double(number);
    case Kind::Text: return from_string(text);
    // The number field serves several kinds: nonzero is TRUE here, and for Error it holds the
    // code, such as 2015.
    case Kind::Boolean: return Variant::from_bool(number != 0);
    case Kind::Date: return from_date(number);
    case Kind::Error: return worksheet_error(static_cast<int>(number));
    case Kind::Missing: return Variant::missing();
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

Variant run_quorvel(Variant& points, Variant& selection, Variant& order, Variant& ratio) {
  Variant result;
  worksheet::quorvel(&points.get(), &selection.get(), &order.get(), &ratio.get(), result.out());
  return result;
}

Variant run_quorvel(Variant& points) {
  Variant selection = Variant::missing(), order = Variant::missing(), ratio = Variant::missing();
  return run_quorvel(points, selection, order, ratio);
}

Variant run_blended(Variant& polygon, LONG& order) {
  Variant result;
  worksheet::blended(&polygon.get(), &order, result.out());
  return result;
}

// The ratio is a by-value copy, so the function gets the address of this local and the caller's
// variable stays untouched.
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
  } catch (const automation::HostError& e) {
    // Does not end the test: the caller still gets an empty result, as after a normal return, but
    // the test is marked failed.
    ADD_FAILURE() << "host error 0x" << std::hex << static_cast<unsigned long>(e.hresult());
  }
  return std::nullopt;
}

}  // namespace quorvel::test
