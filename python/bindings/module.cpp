/*
 * Defines the extension module _pelmxml and has each binding function add its part to it.
 */
#include "bindings.hpp"

PYBIND11_MODULE(_pelmxml, m) {
  m.doc() = "The compiled part of pelmxml; import pelmxml, which documents it.";
  m.attr("__version__") = PELMXML_VERSION;
  pelm::python::BindErrors(m);
  pelm::python::BindClock(m);
  pelm::python::BindNodes(m);
  pelm::python::BindComponent(m);
  pelm::python::BindGenLib(m);
}
