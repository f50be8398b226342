// The library's entry for the UNO service manager: the factory of the one
// implementation the extension's .components file names.
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XSingleServiceFactory.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <cppuhelper/factory.hxx>
#include <rtl/ustring.hxx>

#include <cstring>

#include "calc/quorvel_add_in.h"

namespace uno = com::sun::star::uno;

namespace {

uno::Reference<uno::XInterface> SAL_CALL create_add_in(const uno::Reference<com::sun::star::lang::XMultiServiceFactory>&) {
  try {
    return static_cast<cppu::OWeakObject*>(new quorvel::calc::QuorvelAddIn);
  } catch (...) {
    // Only UNO's exceptions may pass into the office.
    throw uno::RuntimeException("7 Out of memory");
  }
}

}  // namespace

extern "C" SAL_DLLPUBLIC_EXPORT void* SAL_CALL component_getFactory(const char* implementation, void* service_manager,
                                                                  void*) {
  if (!service_manager || std::strcmp(implementation, quorvel::calc::implementation_name) != 0) return nullptr;
  try {
    const uno::Reference<com::sun::star::lang::XSingleServiceFactory> factory = cppu::createSingleFactory(
        static_cast<com::sun::star::lang::XMultiServiceFactory*>(service_manager),
        rtl::OUString::createFromAscii(quorvel::calc::implementation_name), create_add_in,
        quorvel::calc::QuorvelAddIn::service_names());
    factory->acquire();
    return factory.get();
  } catch (...) {
    return nullptr;
  }
}
