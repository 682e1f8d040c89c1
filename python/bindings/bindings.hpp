#pragma once

#include "text_caster.hpp"

#include <pybind11/pybind11.h>

namespace pelm::python {

namespace py = pybind11;

// Each adds its part of the module's surface.
void BindErrors(py::module_& m);
void BindClock(py::module_& m);
void BindNodes(py::module_& m);
void BindComponent(py::module_& m);
void BindGenLib(py::module_& m);

// Public classes show the package as their module, not the extension inside it.
inline constexpr const char* kPublicModule = "pelmxml";

}  // namespace pelm::python
