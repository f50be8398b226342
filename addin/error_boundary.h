// Error handling at the COM boundary, in the manner of WIL's result macros:
// inside the component failures are C++ exceptions or HRESULTs, and no
// exception may cross an interface. Every COM entry point runs its body
// through com_boundary(), which turns the exception in flight into an HRESULT
// and the caller's error information.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <type_traits>

#define RETURN_IF_FAILED(expression)          \
  do {                                        \
    const HRESULT result_ = (expression);     \
    if (FAILED(result_)) return result_;      \
  } while (0)

#define RETURN_HR_IF(hr, condition) \
  do {                              \
    if (condition) return (hr);     \
  } while (0)

#define RETURN_HR_IF_NULL(hr, pointer) RETURN_HR_IF(hr, (pointer) == nullptr)

namespace quorvel::addin {

// The source that error information names: the component, as macro code
// names the project an error came from.
inline constexpr const wchar_t* error_source = L"Quorvel";

// The HRESULT of a macro error number: 0x800A0000 + number.
constexpr HRESULT macro_error_hresult(int32_t number) {
  return static_cast<HRESULT>(0x800A0000u + static_cast<uint32_t>(number));
}

// Sets the thread's error information (SetErrorInfo) for a failure of the
// component's interface; returns hr.
HRESULT report_failure(HRESULT hr, const wchar_t* description, const wchar_t* source) noexcept;

// Maps the exception being handled to an HRESULT and error information:
//   quorvel::Error              -> 0x800A0000 + its number, its English text
//   automation::HostError        -> the host's HRESULT, text and source
//   std::bad_alloc              -> the out-of-memory error (7)
//   anything else               -> E_UNEXPECTED
// Call only inside a catch block.
HRESULT failure_from_current_exception() noexcept;

// Runs body (returning HRESULT or nothing) and keeps any exception inside.
template <class Body>
HRESULT com_boundary(Body&& body) noexcept {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
      body();
      return S_OK;
    } else {
      return body();
    }
  } catch (...) {
    return failure_from_current_exception();
  }
}

}  // namespace quorvel::addin
