#include "addin/error_boundary.h"

#include <cwchar>
#include <new>

#include "addin/generated_interfaces.h"
#include "automation/holders.h"
#include "worksheet/error.h"
#include "worksheet/macro_errors.h"
#include "worksheet/ole/functions.h"

namespace quorvel::addin {

using automation::ComRef;

HRESULT report_failure(HRESULT hr, const wchar_t* description, const wchar_t* source) noexcept {
  ComRef<ICreateErrorInfo> created;
  if (FAILED(CreateErrorInfo(created.out()))) return hr;
  created->SetGUID(IID__QuorvelFunctions);
  created->SetSource(const_cast<LPOLESTR>(source));
  created->SetDescription(const_cast<LPOLESTR>(description));
  if (const auto info = ComRef<IErrorInfo>::query(created.get(), IID_IErrorInfo)) SetErrorInfo(0, info.get());
  return hr;
}

namespace {

// The error texts are short ASCII; widening them must not allocate, since it
// runs while an out-of-memory failure is being reported.
struct WideText {
  wchar_t text[128];
  explicit WideText(const char* narrow) noexcept {
    size_t i = 0;
    // Stops after 127 characters to leave room for the terminator; longer text is cut.
    for (; narrow[i] != '\0' && i + 1 < std::size(text); ++i) {
      // Through unsigned char, byte 0xE9 widens to 0x00E9 instead of being sign-extended to
      // 0xFFE9.
      text[i] = static_cast<unsigned char>(narrow[i]);
    }
    text[i] = L'\0';
  }
};

HRESULT report_macro_error(const Error& error) noexcept {
  const worksheet::MacroError macro = worksheet::macro_error(error.kind());
  const WideText description(macro.text);
  return report_failure(macro_error_hresult(macro.number), description.text, error_source);
}

}  // namespace

HRESULT failure_from_current_exception() noexcept {
  try {
    throw;
  } catch (const Error& error) {
    return report_macro_error(error);
  } catch (const GeometryError& error) {
    // The worksheet functions name the geometry's failures themselves; any
    // that reached here still fails with its kind.
    return report_macro_error(Error(error));
  } catch (const automation::HostError& error) {
    // A host that failed without a failure code still failed the call.
    const HRESULT hr = FAILED(error.hresult()) ? error.hresult() : E_FAIL;
    const wchar_t* source = error.source().empty() ? error_source : error.source().c_str();
    return report_failure(hr, error.description().c_str(), source);
  } catch (const std::bad_alloc&) {
    return report_macro_error(Error(ErrorKind::OutOfMemory));
  } catch (...) {
    return report_failure(E_UNEXPECTED, L"Unexpected failure", error_source);
  }
}

}  // namespace quorvel::addin
