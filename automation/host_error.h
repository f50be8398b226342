// The error of a failed call into the host (a Range's property or default
// member, an object's default value), carrying the host's HRESULT and text;
// also the rare OLE Automation failure that no error kind describes (a
// locked array), carrying its HRESULT. The COM boundary turns it back into
// that HRESULT and error info.
#pragma once

#include <windows.h>

#include <exception>
#include <string>
#include <utility>

#include "worksheet/host_failure.h"

namespace quorvel::automation {

class HostError : public worksheet::HostFailure {
 public:
  HostError(HRESULT hr, std::wstring description = {}, std::wstring source = {})
      : hr_(hr), description_(std::move(description)), source_(std::move(source)) {}
  HRESULT hresult() const noexcept { return hr_; }
  const std::wstring& description() const noexcept { return description_; }
  const std::wstring& source() const noexcept { return source_; }

 private:
  HRESULT hr_;
  std::wstring description_;
  std::wstring source_;
};

}  // namespace quorvel::automation
