// The arguments of an IDispatch::Invoke call, brought to the types the type
// library declares before ITypeInfo::Invoke passes them to the method.
//
// Callers pass arguments in whatever form they hold them, and the standard
// ITypeInfo::Invoke is strict about by-reference parameters:
//   - a VARIANT* parameter wants a VT_BYREF|VT_VARIANT argument; a value
//     passed directly (a script's expression, the missing marker for an
//     omitted middle argument) is handed on as a reference to a copy;
//   - a long* or double* parameter wants exactly VT_BYREF|VT_I4 or
//     VT_BYREF|VT_R8. A script passes its variables as VT_BYREF|VT_VARIANT:
//     the variable is converted in place, so that the method's write (Blended
//     adds 1 to order) reaches it. A value is converted into a copy. A typed
//     reference of another numeric type (a macro's Integer variable) is
//     converted into a copy that is written back afterwards.
// A conversion that fails ends the call before the method runs, with the
// conversion's dispatch error and the argument's index in argument_error.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <vector>

namespace quorvel::addin {

class DispatchArguments {
 public:
  explicit DispatchArguments(const DISPPARAMS& caller);
  DispatchArguments(const DispatchArguments&) = delete;
  DispatchArguments& operator=(const DispatchArguments&) = delete;
  ~DispatchArguments();

  // Checks the argument list against the member's parameters (count, named
  // parameters, required ones present) and converts as above.
  HRESULT prepare(ITypeInfo* vtable, DISPID member, UINT* argument_error);

  // The prepared list, for ITypeInfo::Invoke.
  DISPPARAMS* get() { return &prepared_; }

  // Writes the copies of typed references back to the caller's variables.
  HRESULT write_back(UINT* argument_error);

 private:
  struct Parameter {
    VARTYPE type;  // what the parameter points to: VT_VARIANT, VT_I4 or VT_R8
    bool optional;
  };
  struct WriteBack {
    UINT index;          // into the caller's rgvarg
    VARIANT* copy;        // what the method received and may have changed
    VARIANT before;      // its value before the call (a number)
  };

  HRESULT read_parameters(ITypeInfo* vtable, DISPID member);
  HRESULT check_count(UINT* argument_error) const;
  HRESULT prepare_variant(UINT index);
  HRESULT prepare_scalar(UINT index, const Parameter& parameter);
  VARIANT& new_copy();

  const DISPPARAMS& caller_;
  std::vector<VARIANTARG> arguments_;
  std::vector<VARIANT> copies_;  // reserved once: the prepared list points into it
  std::vector<WriteBack> write_backs_;
  std::vector<Parameter> parameters_;
  DISPPARAMS prepared_{};
};

}  // namespace quorvel::addin
