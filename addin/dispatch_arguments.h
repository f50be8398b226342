// The arguments of an IDispatch::Invoke call, checked and brought to the
// types the type library declares before the method is called with them.
// Nothing here changes what the caller passed, except where a method
// writes to its argument.
//
// The list is checked before anything is read from it: counts against the
// member's parameters, the pointers that the counts promise, named positions.
//
// Callers pass arguments in whatever form they hold them, and a method takes
// its by-reference parameters as the type library declares them:
//   - a VARIANT* parameter wants a VT_BYREF|VT_VARIANT argument, handed on as
//     it is, so that a method's write (Quorvel's selection table) reaches the
//     caller's variable; any other argument is handed on as a reference to a
//     bitwise copy of it (a value, or a typed reference), which the caller
//     keeps owning;
//   - a long* or double* parameter wants a VT_BYREF|VT_I4 or VT_BYREF|VT_R8
//     argument. Every argument, in whatever form, is converted into a copy,
//     and the method gets a reference to that. When the method has changed
//     the copy (Blended adds 1 to order), the new value is written back to
//     where the caller holds the value: the variable a VT_BYREF|VT_VARIANT
//     chain ends in, keeping the variable's type when the value fits it (a
//     Long otherwise), or the storage of a typed reference, in its type. An
//     object the caller holds stands for its value and is never replaced.
// A reference that is null, or a chain of VT_BYREF|VT_VARIANT references
// deeper than a caller builds (a chain that loops), ends the call before the
// method runs: E_INVALIDARG, or a type mismatch. So does a conversion that
// fails, with the conversion's dispatch error; argument_error names the
// argument.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <vector>

#include "automation/holders.h"

namespace quorvel::addin {

class DispatchArguments {
 public:
  explicit DispatchArguments(const DISPPARAMS& caller) : caller_(caller) {}
  DispatchArguments(const DispatchArguments&) = delete;
  DispatchArguments& operator=(const DispatchArguments&) = delete;
  ~DispatchArguments();

  // Checks the argument list against the member's parameters (count,
  // pointers, named parameters, required ones present) and converts as above.
  HRESULT prepare(ITypeInfo* vtable, DISPID member, UINT* argument_error);

  // The prepared argument of the parameter at `position` (counted from 0 in
  // the order the method lists them): a VARIANT* parameter's VARIANT, a
  // long*'s LONG, a double*'s double; null for an optional parameter the
  // caller left out.
  VARIANT* variant_parameter(UINT position) const;
  LONG* long_parameter(UINT position) const;
  double* double_parameter(UINT position) const;

  // Writes what the method changed back to the caller's values.
  HRESULT write_back(UINT* argument_error);

 private:
  struct Parameter {
    VARTYPE type;  // what the parameter points to: VT_VARIANT, VT_I4 or VT_R8
    bool optional;
  };
  // Where the caller holds the value of a long* or double* argument.
  struct Holder {
    VARIANT* variable = nullptr;  // a VARIANT the caller's reference chain ends in
    VARTYPE typed = VT_EMPTY;     // or the type of a typed reference's storage
    void* storage = nullptr;
  };
  struct WriteBack {
    UINT index;                 // into the caller's rgvarg
    Holder holder;
    automation::Variant* copy;   // what the method received and may have changed
    VARIANT before;             // the copy's value before the call (a number)
  };

  // A caller's value lent to a VARIANT* parameter as a bitwise copy.
  struct Lent {
    automation::Variant* copy;
    VARIANT original;
  };

  HRESULT read_parameters(ITypeInfo* vtable, DISPID member);
  HRESULT check_list(UINT* argument_error) const;
  HRESULT prepare_variant(UINT index);
  HRESULT prepare_scalar(UINT index, VARTYPE target);
  automation::Variant& new_copy();

  const DISPPARAMS& caller_;
  std::vector<VARIANTARG> arguments_;
  std::vector<automation::Variant> copies_;  // reserved once: the prepared list points into it
  std::vector<WriteBack> write_backs_;
  std::vector<Lent> lent_;
  std::vector<Parameter> parameters_;
  std::vector<VARIANTARG*> by_position_;  // into arguments_, null where left out
};

}  // namespace quorvel::addin
