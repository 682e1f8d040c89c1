/*
 * Finds the C++ value inside a pybind11 instance and swaps a property's getter for one that
 * CPython calls directly. The old getter is handed back, so that the new one can defer to it.
 */
#include "fast_property.hpp"

namespace pelm::python::detail {

void* ValueOf(PyObject* object, PyTypeObject* type) {
  if (!PyObject_TypeCheck(object, type)) return nullptr;
  auto* instance = reinterpret_cast<py::detail::instance*>(object);
  const py::detail::value_and_holder held = instance->get_value_and_holder();
  return held.holder_constructed() ? held.value_ptr() : nullptr;
}

PyObject* ReplaceGetter(py::handle cls, const char* name, PyMethodDef& getter) {
  // The class's own dict is read, so a property inherited from a base is not found and raises
  // KeyError.
  const py::object property = cls.attr("__dict__")[name];
  py::object original = property.attr("fget");
  // The function object keeps a pointer to `getter`, which must therefore outlive the class.
  const py::object fast = py::reinterpret_steal<py::object>(PyCFunction_New(&getter, nullptr));
  if (!fast) throw py::error_already_set();
  const py::object builtins = py::module_::import("builtins");
  py::setattr(cls, name,
              builtins.attr("property")(fast, py::none(), py::none(), property.attr("__doc__")));
  return original.release().ptr();
}

}  // namespace pelm::python::detail
