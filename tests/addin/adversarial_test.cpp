// A seeded adversarial run against Invoke: many thousands of calls of the
// three methods (and of members that do not exist) with generated argument
// lists: every VARIANT type by value and by reference, null references,
// reference chains and cycles, arrays of every element type, dimension count
// and bounds, objects that fail, call back into the DLL or answer odd types,
// records whose description fails, malformed lists, odd call flags.
//
// Each call must come back (a watchdog ends the program if one hangs), with a
// result or an error of the allowed kinds; every object and record given must
// have its references back; everything the caller passed that the method may
// not write must be unchanged bit for bit; and the run as a whole must not
// grow the heap.
//
// QUORVEL_ADVERSARIAL_SEED and QUORVEL_ADVERSARIAL_CALLS override the seed and
// the number of calls; a failure names the seed and the call. A second run
// (at the end) makes calls whose outcome is known and checks it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fakes.h"
#include "support.h"
#include "tests/worksheet/range_double.h"

namespace quorvel::test {
namespace {

using automation::ComRef;

unsigned environment_number(const char* name, unsigned fallback) {
  const char* text = std::getenv(name);
  return text && *text ? static_cast<unsigned>(std::strtoul(text, nullptr, 0)) : fallback;
}

// ---- the watchdog -----------------------------------------------------------

// Ends the program when the call in progress has not come back in time.
class Watchdog {
 public:
  explicit Watchdog(DWORD limit_ms) : limit_ms_(limit_ms) {
    thread_ = CreateThread(nullptr, 0, watch, this, 0, nullptr);
  }
  ~Watchdog() {
    stop_ = true;
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  void started(unsigned seed, unsigned call) {
    seed_ = seed;
    call_ = call;
    ++progress_;
  }

 private:
  static DWORD WINAPI watch(void* self) {
    auto* dog = static_cast<Watchdog*>(self);
    unsigned seen = dog->progress_;
    DWORD still = 0;
    while (!dog->stop_) {
      Sleep(100);
      if (dog->progress_ != seen) {
        seen = dog->progress_;
        still = 0;
      } else if ((still += 100) >= dog->limit_ms_) {
        std::fprintf(stderr, "watchdog: seed %u call %u has not come back in %lu ms\n", dog->seed_.load(),
                     dog->call_.load(), dog->limit_ms_);
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
      }
    }
    return 0;
  }

  DWORD limit_ms_;
  HANDLE thread_;
  std::atomic<bool> stop_{false};
  std::atomic<unsigned> progress_{0};
  std::atomic<unsigned> seed_{0};
  std::atomic<unsigned> call_{0};
};

// ---- what the caller holds --------------------------------------------------

IDispatch* reentry_target = nullptr;  // the object under test, for objects that call back

// Everything one generated call refers to. Values are held in Variants (the
// caller's variables and the storage of typed references), which own their
// strings, arrays and object references; the counted objects and records
// start with the one reference the test keeps.
struct Caller {
  std::deque<Variant> holders;
  std::deque<ScriptedObject> objects;
  std::deque<FailingRecordInfo> records;
  std::vector<ComRef<RangeDouble>> ranges;
  char record_data[16] = {};
};

constexpr VARTYPE scalar_types[] = {VT_EMPTY, VT_NULL, VT_I2,  VT_I4,   VT_R4,  VT_R8,  VT_CY,   VT_DATE,
                                    VT_BSTR,  VT_ERROR, VT_BOOL, VT_DECIMAL, VT_I1, VT_UI1, VT_UI2, VT_UI4,
                                    VT_I8,    VT_UI8,   VT_INT,  VT_UINT};
constexpr VARTYPE element_types[] = {VT_VARIANT, VT_I2,  VT_I4, VT_R4,  VT_R8,  VT_CY,  VT_DATE, VT_BSTR,
                                     VT_ERROR,   VT_BOOL, VT_DECIMAL, VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_I8,
                                     VT_UI8,     VT_INT, VT_UINT, VT_DISPATCH};

class Generator {
 public:
  Generator(unsigned seed, Caller& caller) : random_(seed), caller_(caller) {}

  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool chance(int percent) { return below(100) < percent; }

  // A double that is often a small integer, sometimes extreme; never
  // between 4096 and the 32-bit limit (see scalar).
  double number() {
    const double n = any_number();
    return std::fabs(n) >= 4096 && std::fabs(n) < 2147483648.0 ? n / 1048576 : n;
  }

  double any_number() {
    switch (below(6)) {
      case 0: return below(7) - 3;
      case 1: return std::uniform_real_distribution<double>(-1e3, 1e3)(random_);
      case 2: return (below(2) ? -1 : 1) * std::ldexp(1.0, below(2100) - 1050);
      case 3: return std::bit_cast<double>(std::uniform_int_distribution<uint64_t>()(random_));
      case 4: return below(2) ? 0.0 : -0.0;
      default: return below(129) + 0.5;
    }
  }

  // A value of `type`, as the caller owns it.
  Variant scalar(VARTYPE type) {
    Variant value;
    VARIANT& v = value.get();
    const double n = number();
    switch (type) {
      case VT_BSTR: {
        static const wchar_t* texts[] = {L"1", L"-2.5", L"0.5", L"", L"three", L"1e400", L"TRUE", L" 7 "};
        return from_string(below(3) ? texts[below(8)] : std::to_wstring(n));
      }
      case VT_ERROR: return error_value(below(2) ? DISP_E_PARAMNOTFOUND : static_cast<SCODE>(0x800A07E7));
      case VT_DISPATCH: return object();
      default: break;
    }
    // Any other type: a double converted, or raw bits when it does not convert.
    Variant source = Variant::from_double(n);
    if (type == VT_EMPTY || type == VT_NULL) {
      v.vt = type;
    } else if (FAILED(VariantChangeType(&v, &source.get(), 0, type))) {
      v.vt = type;
      const uint64_t bits = std::uniform_int_distribution<uint64_t>()(random_);
      std::memcpy(&v.llVal, &bits, sizeof bits);
      if (type == VT_DECIMAL) {
        v.decVal.scale = static_cast<BYTE>(below(29));
        v.decVal.sign = below(2) ? DECIMAL_NEG : 0;
        v.vt = VT_DECIMAL;
      }
    }
    // An order between 4096 and the 32-bit limit is a call that takes long
    // (a curve of millions of rows that 64-bit memory holds), not a fault;
    // beyond the limit it overflows, far beyond it the memory runs out.
    Variant as_double;
    if (SUCCEEDED(VariantChangeType(as_double.out(), &v, 0, VT_R8)) && std::fabs(as_double.get().dblVal) >= 4096 &&
        std::fabs(as_double.get().dblVal) < 2147483648.0) {
      return scalar_small(type);
    }
    return value;
  }

  Variant scalar_small(VARTYPE type) {
    Variant small = Variant::from_int32(below(200) - 100);
    Variant value;
    if (FAILED(VariantChangeType(value.out(), &small.get(), 0, type))) return small;
    return value;
  }

  // An object the DLL may call: a Range double, or an object whose value is
  // scripted to be odd.
  Variant object() {
    switch (below(4)) {
      case 0: {
        std::vector<Point> points;
        for (int i = below(6); i > 0; --i) points.push_back({number(), number()});
        auto range = RangeDouble::with_points(points);
        if (chance(30)) range->fail_cell(1 + below(3), 1 + below(2), static_cast<HRESULT>(0x800A03EC), L"no");
        if (chance(20)) range->fail_rows(static_cast<HRESULT>(0x800A03EC), L"no rows");
        if (chance(20)) range->answer_cell_objects(true);
        if (chance(10)) range->answer_range_interface(false);
        caller_.ranges.push_back(range);
        return from_dispatch(range.get());
      }
      case 1: return from_dispatch(nullptr);
      default: {
        const int behaviour = below(6);
        const double value = number();
        ScriptedObject& object = caller_.objects.emplace_back([behaviour, value](DISPPARAMS*, VARIANT* result) {
          switch (behaviour) {
            case 0: return static_cast<HRESULT>(0x800A03EC);
            case 1: *result = Variant::from_double(value).get(); return S_OK;
            case 2: from_string(L"x").move_to(*result); return S_OK;
            case 3: {
              // Calls back into the DLL, then answers a number.
              DispatchCall inner(reentry_target, distance_id);
              inner.arg(points_array(unit_square(), VT_VARIANT)).arg(Variant::from_double(2));
              inner.run();
              *result = Variant::from_int32(1).get();
              return S_OK;
            }
            case 4: *result = Variant::missing().get(); return S_OK;
            default: return S_OK;  // answers Empty
          }
        });
        return from_dispatch(&object);  // with a reference of its own
      }
    }
  }

  // An array of `element` type with 0 to 3 dimensions of odd bounds.
  Variant array(VARTYPE element, int depth) {
    const int dimensions = below(10) < 7 ? 2 : below(4);
    SAFEARRAYBOUND bounds[3];
    ULONG elements = 1;
    for (int d = 0; d < dimensions; ++d) {
      bounds[d].cElements = static_cast<ULONG>(below(d == 0 ? 7 : 4));
      bounds[d].lLbound = below(4) == 0 ? below(5) - 2 : 1;
      elements *= bounds[d].cElements;
    }
    if (dimensions == 0) {
      // An array variable that was never given bounds.
      Variant never;
      never.get().vt = VT_ARRAY | element;
      never.get().parray = nullptr;
      return never;
    }
    SAFEARRAY* made = SafeArrayCreate(element, static_cast<UINT>(dimensions), bounds);
    if (!made) return Variant();
    Variant owner = Variant::owning_array(made, element);
    char* data = nullptr;
    SafeArrayAccessData(made, reinterpret_cast<void**>(&data));
    for (ULONG i = 0; i < elements; ++i) {
      char* slot = data + i * made->cbElements;
      Variant value = element == VT_VARIANT ? any_value(depth + 1) : scalar(element);
      if (element == VT_VARIANT && chance(3)) {
        // An element that refers to nothing: no value, to be refused.
        null_reference(VT_VARIANT).move_to(*reinterpret_cast<VARIANT*>(slot));
      } else if (element == VT_VARIANT) {
        value.move_to(*reinterpret_cast<VARIANT*>(slot));
      } else if (value.type() == element) {
        // The value union holds what the element type stores; a DECIMAL is
        // the whole VARIANT.
        const void* bytes = element == VT_DECIMAL ? static_cast<const void*>(&value.get().decVal)
                                                  : static_cast<const void*>(&value.get().lVal);
        std::memcpy(slot, bytes, made->cbElements);
        if (element == VT_BSTR || element == VT_DISPATCH) value.get().vt = VT_EMPTY;  // handed over
      }
    }
    SafeArrayUnaccessData(made);
    return owner;
  }

  // Any value a caller may own: scalars, objects, records, arrays.
  Variant any_value(int depth = 0) {
    const int kind = below(100);
    if (kind < 45 || depth > 1) return scalar(scalar_types[below(std::size(scalar_types))]);
    if (kind < 55) return object();
    if (kind < 58) return any_record();
    if (kind < 60) {
      // A type no VARIANT may hold by value.
      Variant odd;
      // (A reference is what the worksheet layer reads an array element
      // holding as, not a type an element may hold: not generated there.)
      static const VARTYPE odd_types[] = {VT_VARIANT, 0x0FFF, VT_VOID, VT_PTR, VT_BYREF};
      odd.get().vt = odd_types[below(static_cast<int>(std::size(odd_types)) - (depth > 0 ? 1 : 0))];
      odd.get().llVal = 0;
      return odd;
    }
    if (kind < 80) return array(VT_VARIANT, depth);
    return array(element_types[below(std::size(element_types))], depth);
  }

  Variant any_record() {
    Variant record;
    record.get().vt = VT_RECORD;
    record.get().pRecInfo = &caller_.records.emplace_back();
    ComRef<IRecordInfo>::share(record.get().pRecInfo).detach();  // the Variant's own, given back when it is cleared
    record.get().pvRecord = caller_.record_data;
    return record;
  }

  // A stable VARIANT the caller owns, holding `value`.
  VARIANT& hold(Variant value) { return caller_.holders.emplace_back(std::move(value)).get(); }

  // What goes into rgvarg: a value, a typed reference (sometimes null), or a
  // chain of references (sometimes looping, sometimes null).
  Variant argument() {
    const int form = below(100);
    if (form < 30) return any_value();
    if (form < 60) {
      // A script's variable, sometimes behind further references.
      VARIANT* target = &hold(any_value());
      for (int links = below(10) == 0 ? 1 + below(10) : 0; links > 0; --links) {
        target = &hold(reference_to(*target));
      }
      if (chance(3)) {
        // The chain loops back on itself.
        VARIANT& loop = hold(Variant());
        loop.vt = VT_BYREF | VT_VARIANT;
        loop.pvarVal = chance(50) ? &loop : &hold(reference_to(loop));
        target = &loop;
      }
      if (chance(3)) return null_reference(VT_VARIANT);
      return reference_to(*target);
    }
    if (form < 65) {
      // A variable that holds a typed reference.
      Variant typed = typed_reference();
      return reference_to(hold(std::move(typed)));
    }
    return typed_reference();
  }

  // VT_BYREF | type, pointing into a holder of that type (or null).
  Variant typed_reference() {
    VARTYPE type;
    Variant value;
    if (chance(4)) {
      // A record by reference: the reference points at the record's
      // description and data, as they sit in a VARIANT.
      VARIANT& record = hold(any_record());
      Variant reference;
      reference.get().vt = VT_BYREF | VT_RECORD;
      reference.get().pvRecord = record.pvRecord;
      reference.get().pRecInfo = record.pRecInfo;
      return reference;
    }
    if (chance(25)) {
      const VARTYPE element = below(2) ? VT_VARIANT : element_types[below(std::size(element_types))];
      value = array(element, 0);
      type = VT_ARRAY | element;
      if (value.type() != type) value = Variant();
    } else {
      type = scalar_types[2 + below(std::size(scalar_types) - 2)];
      if (chance(8)) type = VT_DISPATCH;
      value = scalar(type);
    }
    if (chance(6) || value.type() != type) return null_reference(type);
    VARIANT& storage = hold(std::move(value));
    Variant reference;
    reference.get().vt = VT_BYREF | type;
    if (type == VT_DECIMAL) {
      reference.get().pdecVal = &storage.decVal;
    } else {
      reference.get().byref = &storage.lVal;
    }
    return reference;
  }

 private:
  std::mt19937 random_;
  Caller& caller_;
};

// ---- what the caller may see changed ----------------------------------------

void bytes(std::string& out, const void* data, size_t size) {
  out.append(static_cast<const char*>(data), size);
}

// Everything a VARIANT holds and refers to, as bytes: two VARIANTs with the
// same fingerprint hold the same thing.
void fingerprint(const VARIANT& v, std::string& out, int depth) {
  bytes(out, &v.vt, sizeof v.vt);
  if (depth > 12) return;
  const VARTYPE type = v.vt & VT_TYPEMASK;
  if (v.vt & VT_BYREF) {
    bytes(out, &v.byref, sizeof v.byref);
    if (!v.byref) return;
    if (v.vt == (VT_BYREF | VT_VARIANT)) return fingerprint(*v.pvarVal, out, depth + 1);
    VARIANT target;
    std::memcpy(&target, &v, sizeof target);
    target.vt = v.vt & ~VT_BYREF;
    if (v.vt & VT_ARRAY) {
      target.parray = *v.pparray;
    } else if (type == VT_DECIMAL) {
      target.decVal = *v.pdecVal;
      target.vt = VT_DECIMAL;
    } else if (type == VT_BSTR) {
      target.bstrVal = *v.pbstrVal;
    } else {
      std::memcpy(&target.llVal, v.byref, 8);
    }
    return fingerprint(target, out, depth + 1);
  }
  if (v.vt & VT_ARRAY) {
    SAFEARRAY* array = v.parray;
    bytes(out, &array, sizeof array);
    if (!array) return;
    bytes(out, &array->cDims, sizeof array->cDims);
    bytes(out, &array->fFeatures, sizeof array->fFeatures);
    bytes(out, array->rgsabound, array->cDims * sizeof(SAFEARRAYBOUND));
    ULONG count = 1;
    for (USHORT d = 0; d < array->cDims; ++d) count *= array->rgsabound[d].cElements;
    const char* data = static_cast<const char*>(array->pvData);
    for (ULONG i = 0; i < count && data; ++i) {
      const char* slot = data + i * array->cbElements;
      if (type == VT_VARIANT) {
        fingerprint(*reinterpret_cast<const VARIANT*>(slot), out, depth + 1);
      } else if (type == VT_BSTR) {
        const BSTR text = *reinterpret_cast<const BSTR*>(slot);
        if (text) bytes(out, text, SysStringByteLen(text));
      } else {
        bytes(out, slot, array->cbElements);
      }
    }
    return;
  }
  if (type == VT_BSTR) {
    bytes(out, &v.bstrVal, sizeof v.bstrVal);
    if (v.bstrVal) bytes(out, v.bstrVal, SysStringByteLen(v.bstrVal));
    return;
  }
  bytes(out, reinterpret_cast<const char*>(&v) + sizeof(VARTYPE), sizeof(VARIANT) - sizeof(VARTYPE));
}

// A short account of a VARIANT for failure messages: its type, what a
// reference refers to, an array's element types.
std::string described(const VARIANT& v, int depth = 0) {
  std::ostringstream out;
  out << std::hex << "0x" << v.vt;
  if (depth > 3) return out.str();
  if (v.vt == (VT_BYREF | VT_VARIANT)) {
    out << (v.pvarVal ? "->" + described(*v.pvarVal, depth + 1) : "->null");
  } else if ((v.vt & VT_ARRAY) && !(v.vt & VT_BYREF) && v.parray && (v.vt & VT_TYPEMASK) == VT_VARIANT) {
    const SAFEARRAY* array = v.parray;
    ULONG count = 1;
    for (USHORT d = 0; d < array->cDims; ++d) count *= array->rgsabound[d].cElements;
    out << "[";
    for (ULONG i = 0; i < count && i < 8; ++i) out << described(static_cast<const VARIANT*>(array->pvData)[i], 9) << " ";
    out << "]";
  }
  return out.str();
}

std::string fingerprint(const VARIANT& v) {
  std::string out;
  fingerprint(v, out, 0);
  return out;
}

// ---- one call ------------------------------------------------------------------

struct Member {
  DISPID id;
  int parameters;
};
constexpr Member members[] = {{quorvel_id, 4}, {blended_id, 2}, {distance_id, 2}};

bool allowed_failure(HRESULT hr) {
  switch (hr) {
    case DISP_E_EXCEPTION:
    case DISP_E_TYPEMISMATCH:
    case DISP_E_OVERFLOW:
    case DISP_E_BADVARTYPE:
    case DISP_E_BADPARAMCOUNT:
    case DISP_E_PARAMNOTFOUND:
    case DISP_E_PARAMNOTOPTIONAL:
    case DISP_E_MEMBERNOTFOUND:
    case DISP_E_BADINDEX:
    case DISP_E_ARRAYISLOCKED:
    case E_INVALIDARG:
    case E_OUTOFMEMORY:
    case E_FAIL:  // a record description's own failure, passed on
      return true;
    default:
      return false;
  }
}

// The result of a call that succeeded: nothing, or a two-dimensional array
// of VARIANTs that hold plain values (no reference, object or array).
bool plain_result(const VARIANT& result) {
  if (result.vt == VT_EMPTY) return true;
  if (result.vt != (VT_ARRAY | VT_VARIANT) || !result.parray || SafeArrayGetDim(result.parray) != 2) return false;
  const SAFEARRAY* array = result.parray;
  const ULONG count = array->rgsabound[0].cElements * array->rgsabound[1].cElements;
  const auto* elements = static_cast<const VARIANT*>(array->pvData);
  for (ULONG i = 0; i < count; ++i) {
    const VARTYPE type = elements[i].vt;
    if ((type & (VT_BYREF | VT_ARRAY)) || type == VT_DISPATCH || type == VT_UNKNOWN || type == VT_RECORD) {
      return false;
    }
  }
  return true;
}

// One generated call: the member, the argument list as the caller holds
// it (arguments in rgvarg order, named ones first), the flags, and what
// every argument was before the call.
struct GeneratedCall {
  DISPID id = 0;
  int named = 0;
  std::vector<Variant> arguments;
  std::vector<DISPID> names;
  WORD flags = DISPATCH_METHOD;
  std::vector<std::string> before;  // each argument's bytes and what it refers to

  // Whether the method may write through the argument at `index` (Quorvel's
  // selection, Blended's order).
  bool writable(int index) const {
    const int position = index < named ? names[index] : static_cast<int>(arguments.size()) - 1 - index;
    return (id == blended_id && position == 1) || (id == quorvel_id && position == 1);
  }
};

// The generator's side: a call of one of the three methods (or of a member
// that does not exist), usually with as many arguments as parameters,
// sometimes fewer or more, some named (or named oddly), with odd flags.
GeneratedCall generate_call(Generator& generate) {
  GeneratedCall call;
  const bool odd_member = generate.chance(2);
  const Member member = members[generate.below(3)];
  call.id = odd_member ? static_cast<DISPID>(generate.below(8) - 4) : member.id;
  int count = member.parameters - (generate.chance(70) ? 0 : generate.below(member.parameters + 1));
  if (generate.chance(5)) count = member.parameters + 1 + generate.below(2);
  if (count < 0) count = 0;
  for (int i = 0; i < count; ++i) call.arguments.push_back(generate.argument());
  call.named = count > 0 && generate.chance(15) ? 1 + generate.below(count) : 0;
  for (int i = 0; i < call.named; ++i) {
    call.names.push_back(generate.chance(85) ? static_cast<DISPID>(generate.below(member.parameters))
                                             : (generate.chance(50) ? DISPID_PROPERTYPUT : 7));
  }
  static const WORD flag_choices[] = {DISPATCH_METHOD, DISPATCH_METHOD | DISPATCH_PROPERTYGET, DISPATCH_METHOD,
                                      DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT, DISPATCH_PROPERTYPUTREF, 0};
  call.flags = generate.chance(85) ? flag_choices[generate.below(2)]
                                   : flag_choices[generate.below(std::size(flag_choices))];
  for (const Variant& argument : call.arguments) {
    call.before.push_back(std::string(reinterpret_cast<const char*>(&argument.get()), sizeof(VARIANT)) +
                          fingerprint(argument.get()));
  }
  return call;
}

// The checker's side: what a call came back with, and the caller's values
// after it. Adds a failure for everything wrong; says whether all was right.
bool check_outcome(const std::string& where, const GeneratedCall& call, HRESULT hr, const Variant& result,
                   const ExceptionRecord& exception) {
  bool ok = true;
  if (SUCCEEDED(hr)) {
    if (hr != S_OK || !plain_result(result.get())) {
      ADD_FAILURE() << where << ": success " << std::hex << hr << " with a result of type " << result.type();
      ok = false;
    }
  } else if (!allowed_failure(hr)) {
    ADD_FAILURE() << where << ": failure " << std::hex << hr;
    ok = false;
  } else if (hr == DISP_E_EXCEPTION && SUCCEEDED(exception.scode)) {
    ADD_FAILURE() << where << ": an exception without a failure code";
    ok = false;
  }
  // Before the method runs nothing may change; afterwards, what it writes.
  const bool method_ran = SUCCEEDED(hr) || hr == DISP_E_EXCEPTION;
  for (size_t i = 0; i < call.arguments.size(); ++i) {
    const VARIANT& argument = call.arguments[i].get();
    const std::string shallow(reinterpret_cast<const char*>(&argument), sizeof(VARIANT));
    if (method_ran && call.writable(static_cast<int>(i))) {
      if (shallow != call.before[i].substr(0, sizeof(VARIANT))) {
        ADD_FAILURE() << where << ": argument " << i << " itself was changed";
        ok = false;
      }
    } else if (shallow + fingerprint(argument) != call.before[i]) {
      ADD_FAILURE() << where << ": argument " << i << " (type " << std::hex << argument.vt << ") changed, result "
                    << hr;
      ok = false;
    }
  }
  return ok;
}

// Once the caller has let go of everything, every reference it gave must be
// back.
bool check_references(const std::string& where, const Caller& caller) {
  bool ok = true;
  for (const ScriptedObject& counted : caller.objects) {
    if (counted.references() != 1) {
      ADD_FAILURE() << where << ": an object holds " << counted.references() << " references";
      ok = false;
    }
  }
  for (const FailingRecordInfo& record : caller.records) {
    if (record.references() != 1) {
      ADD_FAILURE() << where << ": a record description holds " << record.references() << " references";
      ok = false;
    }
  }
  for (const auto& range : caller.ranges) {
    if (range->live_helpers() != 0 || range->references() != 1) {
      ADD_FAILURE() << where << ": a range's helpers are still alive";
      ok = false;
    }
  }
  return ok;
}

class AdversarialTest : public ComTest {};

TEST_F(AdversarialTest, GeneratedCallsNeitherCrashNorHangNorLeakNorChangeWhatIsOnlyRead) {
  const unsigned seed = environment_number("QUORVEL_ADVERSARIAL_SEED", 20261218);
  const unsigned calls = environment_number("QUORVEL_ADVERSARIAL_CALLS", 40000);
  // To replay one call: the calls before it are generated but not made.
  const unsigned first = environment_number("QUORVEL_ADVERSARIAL_FIRST", 0);
  const bool trace = environment_number("QUORVEL_ADVERSARIAL_TRACE", 0) != 0;
  RecordProperty("seed", static_cast<int>(seed));
  ComRef<IDispatch> object = create_object<IDispatch>();
  ASSERT_TRUE(object);
  reentry_target = object.get();
  Watchdog watchdog(20000);
  std::mt19937 seeds(seed);
  size_t heap_after_warm_up = 0;
  const unsigned warm_up = calls / 10;
  int failures = 0;

  for (unsigned n = 0; n < calls && failures < 5; ++n) {
    if (n == std::max(first, warm_up)) heap_after_warm_up = heap_bytes_in_use();
    const unsigned call_seed = seeds();
    if (n < first) continue;
    watchdog.started(seed, n);
    if (trace) std::fprintf(stderr, "call %u (call seed %u)\n", n, call_seed);
    std::ostringstream where;
    where << "seed " << seed << " call " << n << " (call seed " << call_seed << ")";

    Caller caller;
    Generator generate(call_seed, caller);
    GeneratedCall call = generate_call(generate);
    if (trace) {
      std::string list;
      for (const Variant& argument : call.arguments) list += described(argument.get()) + " ";
      std::fprintf(stderr, "  member %lx flags %x named %d: %s\n", static_cast<unsigned long>(call.id), call.flags,
                   call.named, list.c_str());
    }
    const UINT count = static_cast<UINT>(call.arguments.size());
    DISPPARAMS params{count ? &call.arguments[0].get() : nullptr, call.named ? call.names.data() : nullptr, count,
                      static_cast<UINT>(call.named)};
    Variant result;
    ExceptionRecord exception;
    UINT argument_error = 0;
    const HRESULT hr = object->Invoke(call.id, IID_NULL, LOCALE_USER_DEFAULT, call.flags, &params, result.out(),
                                      &exception, &argument_error);
    bool ok = check_outcome(where.str(), call, hr, result, exception);
    result.clear();
    call.arguments.clear();
    caller.holders.clear();
    ok = check_references(where.str(), caller) && ok;
    if (!ok) ++failures;
  }
  reentry_target = nullptr;
  if (failures) return;

  // Oleaut32 caches strings unless OANOCACHE is set (the test command sets
  // it); what is left is what the calls kept.
  const size_t heap_at_end = heap_bytes_in_use();
  EXPECT_LT(heap_at_end, heap_after_warm_up + 64 * 1024)
      << "heap in use grew from " << heap_after_warm_up << " to " << heap_at_end << " bytes (seed " << seed << ")";
}

// ---- calls whose outcome is known ---------------------------------------------
//
// A second seeded run, of calls that the run above cannot judge by the kind
// of their outcome alone:
//   - a long curve, a scaling or a hull over whole numbers held in one
//     numeric VARIANT type (or as dates, or as text) gives the bits of the
//     same numbers held as doubles;
//   - a cell that is read and refers to nothing fails as a type mismatch;
//   - a list of names with a null among them is refused.
// QUORVEL_ADVERSARIAL_SEED chooses its seed too, QUORVEL_ADVERSARIAL_KNOWN_CALLS
// the number of calls.

constexpr VARTYPE number_types[] = {VT_I1, VT_UI1, VT_I2,  VT_UI2, VT_I4,      VT_UI4,  VT_INT, VT_UINT,
                                    VT_I8, VT_UI8, VT_R4,  VT_CY,  VT_DECIMAL, VT_DATE, VT_BSTR};

// The largest whole number `type` holds, and every one below it, exactly (a
// date: the last day it may name).
double largest_whole(VARTYPE type) {
  switch (type) {
    case VT_I1: return 127;
    case VT_UI1: return 255;
    case VT_I2: return 32767;
    case VT_UI2: return 65535;
    case VT_DATE: return 2958465;
    default: return 16777216;
  }
}

struct KnownCall {
  std::mt19937 random;
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

  // A closed polygon of 20 to 200 vertices at whole numbers up to
  // `largest`, with thousandths when `fractions` (a date's time of day).
  std::vector<Point> polygon(double largest, bool fractions = false) {
    std::uniform_int_distribution<int64_t> whole(0, static_cast<int64_t>(largest));
    std::uniform_int_distribution<int> thousandths(0, fractions ? 999 : 0);
    const auto coordinate = [&] { return static_cast<double>(whole(random)) + thousandths(random) / 1000.0; };
    std::vector<Point> rows(static_cast<size_t>(20 + below(181)));
    for (Point& p : rows) {
      p.x = coordinate();
      p.y = coordinate();
    }
    rows.push_back(rows.front());
    return rows;
  }

  // The arguments of a call of `member` on `table` with this order and ratio.
  static void arguments(DispatchCall& c, DISPID member, Variant table, int32_t order, double ratio) {
    c.arg(std::move(table));
    if (member == quorvel_id) c.arg(Variant::missing()).arg(Variant::from_int32(order)).arg(Variant::from_double(ratio));
    if (member == blended_id) c.arg(Variant::from_int32(order));
    if (member == distance_id) c.arg(Variant::from_double(ratio));
  }
};

// What went wrong with one known-outcome call; empty when it came out so.
std::string typed_numbers_give_the_doubles_bits(KnownCall& g, IDispatch* object) {
  const VARTYPE type = number_types[g.below(std::size(number_types))];
  const std::vector<Point> points = g.polygon(largest_whole(type), type == VT_DATE);
  const DISPID member = members[g.below(3)].id;
  const int32_t order = 20 + g.below(11);
  const double ratio = std::uniform_real_distribution<double>(-2, 2)(g.random);
  DispatchCall typed(object, member), doubles(object, member);
  KnownCall::arguments(typed, member, typed_points(points, type), order, ratio);
  KnownCall::arguments(doubles, member, points_array(points, VT_R8), order, ratio);
  const HRESULT typed_hr = typed.run(), doubles_hr = doubles.run();
  std::ostringstream problem;
  if (typed_hr != S_OK || doubles_hr != S_OK) {
    problem << "type " << type << " member " << std::hex << member << ": " << typed_hr << " / " << doubles_hr;
  } else if (!same_bits(result_points(doubles.result.get()), result_points(typed.result.get()))) {
    problem << "type " << type << " member " << std::hex << member << std::dec << " order " << order
            << ": not the bits of the doubles";
  }
  return problem.str();
}

std::string a_cell_referring_to_nothing_is_a_type_mismatch(KnownCall& g, IDispatch* object) {
  std::vector<Point> points = g.polygon(1000);
  const DISPID member = members[g.below(3)].id;
  static constexpr VARTYPE reference_types[] = {VT_VARIANT, VT_R8, VT_BSTR, VT_I4, VT_DISPATCH};
  const VARTYPE type = reference_types[g.below(std::size(reference_types))];
  Variant table = points_array(points, VT_VARIANT);
  // A vertex row (not the closing one, which no function reads).
  LONG cell[2] = {1 + g.below(static_cast<int>(points.size()) - 1), 1 + g.below(2)};
  Variant nothing = null_reference(type);
  automation::check(SafeArrayPutElement(V_ARRAY(&table.get()), cell, &nothing.get()));
  DispatchCall c(object, member);
  KnownCall::arguments(c, member, std::move(table), 1 + g.below(5), 0.5);
  const HRESULT hr = c.run();
  if (hr == DISP_E_EXCEPTION && c.exception.scode == static_cast<SCODE>(0x800A000D)) return {};
  std::ostringstream problem;
  problem << "a null reference of type " << type << " at (" << cell[0] << ", " << cell[1] << ") for member "
          << std::hex << member << ": " << hr << " scode " << c.exception.scode;
  return problem.str();
}

std::string a_null_name_is_refused(KnownCall& g, IDispatch* object) {
  static const wchar_t* const names[] = {L"Quorvel", L"Blended", L"distance", L"order",
                                         L"ratio",   L"xyRangeArray", L"bogus", nullptr};
  std::vector<LPOLESTR> list(static_cast<size_t>(1 + g.below(4)));
  bool any_null = false;
  for (LPOLESTR& name : list) {
    name = const_cast<LPOLESTR>(names[g.below(std::size(names))]);
    any_null |= name == nullptr;
  }
  std::vector<DISPID> ids(list.size());
  const HRESULT hr = object->GetIDsOfNames(IID_NULL, list.data(), static_cast<UINT>(list.size()),
                                           LOCALE_USER_DEFAULT, ids.data());
  if ((hr == E_INVALIDARG) == any_null) return {};
  std::ostringstream problem;
  problem << list.size() << " names" << (any_null ? " with a null" : "") << ": " << std::hex << hr;
  return problem.str();
}

TEST_F(AdversarialTest, GeneratedCallsWithKnownOutcomesComeOutSo) {
  const unsigned seed = environment_number("QUORVEL_ADVERSARIAL_SEED", 20261218);
  const unsigned calls = environment_number("QUORVEL_ADVERSARIAL_KNOWN_CALLS", 300);
  ComRef<IDispatch> object = create_object<IDispatch>();
  ASSERT_TRUE(object);
  using Check = std::string (*)(KnownCall&, IDispatch*);
  static constexpr Check checks[] = {typed_numbers_give_the_doubles_bits,
                                     a_cell_referring_to_nothing_is_a_type_mismatch, a_null_name_is_refused};
  std::mt19937 seeds(seed);
  int failures = 0;
  for (unsigned call = 0; call < calls && failures < 5; ++call) {
    KnownCall generate{std::mt19937(seeds())};
    const std::string problem = checks[generate.below(std::size(checks))](generate, object.get());
    if (problem.empty()) continue;
    ADD_FAILURE() << "seed " << seed << " call " << call << ": " << problem;
    ++failures;
  }
}

}  // namespace
}  // namespace quorvel::test
