#pragma once

#include <windows.h>

#include <unknwn.h>

namespace pelm::com {

// The one factory of the class; it lives as long as the library and holds no lock by itself.
IClassFactory& TheClassFactory();

}  // namespace pelm::com
