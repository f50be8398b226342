/*
 * Answers Calc's calls on the add-in object. The three worksheet functions pass straight on to
 * calc/functions.cpp, while the descriptive methods look names up in the core's function_help
 * table, so the Function Wizard's texts and the compatibility names come from one source. A name
 * or argument index the table lacks gets an empty answer, not an exception. The only state is the
 * locale, which no lookup reads.
 */
#include "calc/quorvel_add_in.h"

#include <com/sun/star/uno/RuntimeException.hpp>

#include <string_view>

#include "calc/any_cells.h"
#include "calc/functions.h"
#include "worksheet/function_help.h"

namespace quorvel::calc {

namespace uno = com::sun::star::uno;
using rtl::OUString;

namespace {

// Calc files every add-in function under its own Add-in category: it knows
// no categories but its own.
constexpr char category[] = "Add-In";

OUString text(std::u16string_view value) { return ustring_of(value); }

// Points into the string it is given, so the view must not outlive that string.
std::u16string_view view(const OUString& value) { return utf16_of(value); }

// The help of a function by its method name, or null for any other name.
const worksheet::FunctionHelp* help_of(const OUString& programmatic_name) {
  // The match is exact, case included; only getProgrammaticFuntionName accepts another case.
  for (const worksheet::FunctionHelp& help : worksheet::function_help)
    if (help.name == view(programmatic_name)) return &help;
  return nullptr;
}

// The boundary of every method but the functions' own (calc/functions.cpp):
// nothing but a RuntimeException leaves into the office.
template <class Work>
auto guarded(Work&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const uno::RuntimeException&) {
    // Passed on unchanged, so that its own message survives; the handler below would replace it.
    throw;
  } catch (...) {
    throw uno::RuntimeException("7 Out of memory");
  }
}

const worksheet::ArgumentHelp* argument_of(const OUString& programmatic_name, sal_Int32 argument) {
  const worksheet::FunctionHelp* help = help_of(programmatic_name);
  // Arguments count from 0: for a function with two, 0 and 1 are found, while -1 and 2 give null.
  if (!help || argument < 0 || static_cast<size_t>(argument) >= help->arguments.size()) return nullptr;
  return &help->arguments[static_cast<size_t>(argument)];
}

}  // namespace

// This and the next two methods do without guarded: the functions they call already turn each
// failure into a RuntimeException, with the macro error's number and text where the error is a
// known one.
QuorvelAddIn::Matrix QuorvelAddIn::Quorvel(const Any& xyRangeArray, const Any& condRangeVector, const Any& order,
                                           const Any& ratio) {
  return quorvel_of(xyRangeArray, condRangeVector, order, ratio);
}

QuorvelAddIn::Matrix QuorvelAddIn::Blended(const Any& PolyxyRangeArray, const Any& order) {
  return blended_of(PolyxyRangeArray, order);
}

QuorvelAddIn::Matrix QuorvelAddIn::distance(const Any& PolyxyRangeArray, const Any& ratio) {
  return distance_of(PolyxyRangeArray, ratio);
}

OUString QuorvelAddIn::getProgrammaticFuntionName(const OUString& display_name) {
  return guarded([&] {
    // Letter case is ignored for ASCII letters only, and the answer is the table's own spelling,
    // which the exact lookups of the other methods need.
    for (const worksheet::FunctionHelp& help : worksheet::function_help)
      if (display_name.equalsIgnoreAsciiCase(text(help.name))) return text(help.name);
    return OUString();
  });
}

// The display name equals the method name, so the lookup only weeds out unknown names.
OUString QuorvelAddIn::getDisplayFunctionName(const OUString& programmatic_name) {
  return guarded([&] {
    const worksheet::FunctionHelp* help = help_of(programmatic_name);
    return help ? text(help->name) : OUString();
  });
}

OUString QuorvelAddIn::getFunctionDescription(const OUString& programmatic_name) {
  return guarded([&] {
    const worksheet::FunctionHelp* help = help_of(programmatic_name);
    return help ? text(help->help) : OUString();
  });
}

OUString QuorvelAddIn::getDisplayArgumentName(const OUString& programmatic_name, sal_Int32 argument) {
  return guarded([&] {
    const worksheet::ArgumentHelp* help = argument_of(programmatic_name, argument);
    return help ? text(help->name) : OUString();
  });
}

OUString QuorvelAddIn::getArgumentDescription(const OUString& programmatic_name, sal_Int32 argument) {
  return guarded([&] {
    const worksheet::ArgumentHelp* help = argument_of(programmatic_name, argument);
    return help ? text(help->help) : OUString();
  });
}

// The name is ignored: every function gets the same category, here and as the display name.
OUString QuorvelAddIn::getProgrammaticCategoryName(const OUString&) {
  return guarded([] { return OUString::createFromAscii(category); });
}

OUString QuorvelAddIn::getDisplayCategoryName(const OUString&) {
  return guarded([] { return OUString::createFromAscii(category); });
}

// Kept only for getLocale to hand back; setting it changes no text.
void QuorvelAddIn::setLocale(const com::sun::star::lang::Locale& locale) { locale_ = locale; }

com::sun::star::lang::Locale QuorvelAddIn::getLocale() { return locale_; }

uno::Sequence<com::sun::star::sheet::LocalizedName> QuorvelAddIn::getCompatibilityNames(
    const OUString& programmatic_name) {
  return guarded([&] {
    using Names = uno::Sequence<com::sun::star::sheet::LocalizedName>;
    const worksheet::FunctionHelp* help = help_of(programmatic_name);
    if (!help) return Names();
    // Labelled en-US whatever locale_ holds, since the table has a single name for each function.
    const com::sun::star::sheet::LocalizedName english(com::sun::star::lang::Locale("en", "US", ""),
                                                       text(help->name));
    // The sequence copies the element, so the local may go out of scope.
    return Names(&english, 1);
  });
}

OUString QuorvelAddIn::getServiceName() {
  return guarded([] { return OUString::createFromAscii(service_name); });
}

OUString QuorvelAddIn::getImplementationName() {
  return guarded([] { return OUString::createFromAscii(implementation_name); });
}

sal_Bool QuorvelAddIn::supportsService(const OUString& name) {
  return guarded([&] {
    // Reads the same list that getSupportedServiceNames returns, so the two cannot disagree.
    for (const OUString& supported : service_names())
      if (supported == name) return sal_Bool(true);
    return sal_Bool(false);
  });
}

uno::Sequence<OUString> QuorvelAddIn::getSupportedServiceNames() {
  return guarded([] { return service_names(); });
}

// Static because component_getFactory passes the list to the factory before any instance exists. A
// name added to the array needs the count below raised with it, or it is left out.
uno::Sequence<OUString> QuorvelAddIn::service_names() {
  const OUString names[] = {OUString::createFromAscii(service_name), "com.sun.star.sheet.AddIn"};
  return uno::Sequence<OUString>(names, 2);
}

}  // namespace quorvel::calc
