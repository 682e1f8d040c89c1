#pragma once

#include "bindings.hpp"
#include "fast_method.hpp"

namespace pelm::python {

namespace detail {

// The value of an instance of pybind11's class `type`, or null for another object or one whose
// value was never made.
void* ValueOf(PyObject* object, PyTypeObject* type);
// Puts `getter` in the place of the getter of the read-only property `name` that pybind11
// defined on `cls`, with the property's docstring, and gives that getter.
PyObject* ReplaceGetter(py::handle cls, const char* name, PyMethodDef& getter);

}  // namespace detail

// A read-only property that pybind11 defined, read through a getter that CPython calls as its
// own, where pybind11's dispatch costs about 0.15 us a read: most of what reading a field of a
// node record costs. Get gives the field of a value of T; the getter of pybind11 reads any
// other object, and so raises the error it raises.
template <class T, py::object (*Get)(const T&)>
class FastProperty {
 public:
  static void Install(py::handle cls, const char* name) {
    type_ = reinterpret_cast<PyTypeObject*>(cls.ptr());
    getter_ = {name, &Read, METH_O, nullptr};
    original_ = detail::ReplaceGetter(cls, name, getter_);
  }

 private:
  static PyObject* Read(PyObject*, PyObject* object) {
    const void* value = detail::ValueOf(object, type_);
    if (value == nullptr) return PyObject_CallOneArg(original_, object);
    try {
      return Get(*static_cast<const T*>(value)).release().ptr();
    } catch (py::error_already_set& error) {
      error.restore();
      return nullptr;
    } catch (...) {
      detail::RaiseHandled();
      return nullptr;
    }
  }

  // Kept for the life of the process, as the getter's definition that refers to them.
  static inline PyTypeObject* type_ = nullptr;
  static inline PyMethodDef getter_{};
  static inline PyObject* original_ = nullptr;
};

}  // namespace pelm::python
