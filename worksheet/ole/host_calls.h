// Calls into the host's objects, late-bound through IDispatch: a property
// read by name, a member called with arguments, an object's default value.
// A failing call throws HostError with the host's code and texts.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include "worksheet/ole/automation_names.h"

namespace quorvel::worksheet {

// The object a VARIANT holds, directly or by reference; null when none.
IUnknown* held_object(const VARIANT& value) noexcept;

// The dispatch interface of the object a VARIANT holds; empty when it holds
// none or the object cannot be called late-bound.
ComRef<IDispatch> dispatch_of(const VARIANT& value) noexcept;

// Calls member `id` of `object`; `arguments` are in the order IDispatch
// wants them, the last argument first.
Variant invoke(IDispatch* object, DISPID id, WORD flags, Variant* arguments, UINT count);

// The identifier of member `name`, looked up late-bound.
DISPID member_id(IDispatch* object, const wchar_t* name);

// A property read late-bound: the identifier looked up by name, then read
// with the given arguments (last first).
Variant property(IDispatch* object, const wchar_t* name, Variant* arguments = nullptr,
                 UINT count = 0);

// What an object stands for as a value: its default member read as a
// property, as VariantChangeType reads it.
Variant default_value(IDispatch* object);

}  // namespace quorvel::worksheet
