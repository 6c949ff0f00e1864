// SPDX-License-Identifier: AGPL-3.0-or-later
// The factory the suite asks our component library for its job.
#include <com/sun/star/lang/XSingleComponentFactory.hpp>
#include <cppuhelper/factory.hxx>

#include "office/libreoffice/SuiteLayouts.h"
#include "office/libreoffice/suite/SuiteJobs.h"

// Compares the requested implementation name with that of the one job offered here and returns a
// factory for it, or null for a null or different name.
extern "C" SAL_DLLPUBLIC_EXPORT void* component_getFactory(const char* Implementation, void*,
                                                           void*) {
  using namespace pq::lo;
  if (!Implementation) return nullptr;
  const OUString name = OUString::createFromAscii(Implementation);
  cppu::ComponentFactoryFunc create = nullptr;
  if (name.equalsAscii(kSuiteLayoutsName)) create = CreateLayoutJob;
  if (!create) return nullptr;
  Sequence<OUString> services(&name, 1);
  Reference<css::lang::XSingleComponentFactory> factory =
      cppu::createSingleComponentFactory(create, name, services);
  // The local reference drops its count on return; this extra one keeps the factory alive for the
  // caller.
  factory->acquire();
  return factory.get();
}
