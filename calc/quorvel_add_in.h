// The extension's UNO component: the service Calc finds among the
// implementations of com.sun.star.sheet.AddIn, whose interface
// XQuorvelFunctions holds the three functions, and which tells the Function
// Wizard about them (XAddIn) and the names Excel knows them by
// (XCompatibilityNames).
//
// The service name is part of every formula Calc stores: a document holds
// ORG.QUORVEL.CALC.QUORVELFUNCTIONS.QUORVEL(...). It never changes.
#pragma once

#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/lang/XServiceName.hpp>
#include <com/sun/star/sheet/XAddIn.hpp>
#include <com/sun/star/sheet/XCompatibilityNames.hpp>
#include <cppuhelper/implbase5.hxx>
#include <org/quorvel/calc/XQuorvelFunctions.hpp>

namespace quorvel::calc {

inline constexpr char service_name[] = "org.quorvel.calc.QuorvelFunctions";
inline constexpr char implementation_name[] = "org.quorvel.calc.QuorvelFunctionsImpl";

class QuorvelAddIn final
    : public cppu::WeakImplHelper5<org::quorvel::calc::XQuorvelFunctions, com::sun::star::sheet::XAddIn,
                                   com::sun::star::sheet::XCompatibilityNames, com::sun::star::lang::XServiceName,
                                   com::sun::star::lang::XServiceInfo> {
 public:
  using Any = com::sun::star::uno::Any;
  using Matrix = com::sun::star::uno::Sequence<com::sun::star::uno::Sequence<Any>>;
  using OUString = rtl::OUString;

  // XQuorvelFunctions
  Matrix SAL_CALL Quorvel(const Any& xyRangeArray, const Any& condRangeVector, const Any& order,
                          const Any& ratio) override;
  Matrix SAL_CALL Blended(const Any& PolyxyRangeArray, const Any& order) override;
  Matrix SAL_CALL distance(const Any& PolyxyRangeArray, const Any& ratio) override;

  // XAddIn
  OUString SAL_CALL getProgrammaticFuntionName(const OUString& display_name) override;
  OUString SAL_CALL getDisplayFunctionName(const OUString& programmatic_name) override;
  OUString SAL_CALL getFunctionDescription(const OUString& programmatic_name) override;
  OUString SAL_CALL getDisplayArgumentName(const OUString& programmatic_name, sal_Int32 argument) override;
  OUString SAL_CALL getArgumentDescription(const OUString& programmatic_name, sal_Int32 argument) override;
  OUString SAL_CALL getProgrammaticCategoryName(const OUString& programmatic_name) override;
  OUString SAL_CALL getDisplayCategoryName(const OUString& programmatic_name) override;

  // XLocalizable (through XAddIn): the texts are English in every locale.
  void SAL_CALL setLocale(const com::sun::star::lang::Locale& locale) override;
  com::sun::star::lang::Locale SAL_CALL getLocale() override;

  // XCompatibilityNames
  com::sun::star::uno::Sequence<com::sun::star::sheet::LocalizedName> SAL_CALL getCompatibilityNames(
      const OUString& programmatic_name) override;

  // XServiceName
  OUString SAL_CALL getServiceName() override;

  // XServiceInfo
  OUString SAL_CALL getImplementationName() override;
  sal_Bool SAL_CALL supportsService(const OUString& name) override;
  com::sun::star::uno::Sequence<OUString> SAL_CALL getSupportedServiceNames() override;

  // The extension's service and Calc's add-in service.
  static com::sun::star::uno::Sequence<OUString> service_names();

 private:
  com::sun::star::lang::Locale locale_{"en", "US", ""};
};

}  // namespace quorvel::calc
