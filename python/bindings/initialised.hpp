#pragma once

#include "bindings.hpp"

#include <string>
#include <utility>

namespace pelm::python {

// The caster of one of the classes, refusing an object that __new__ made without __init__:
// pybind11 would give it a value of fresh memory that no constructor ever wrote. Every method
// and property of the class reads its object through here, at the cost of one test of the
// instance's flags.
template <class T>
class InitialisedCaster : public py::detail::type_caster_base<T> {
 public:
  bool load(py::handle src, bool convert) {
    return this->template load_impl<InitialisedCaster>(src, convert);
  }

 private:
  friend class py::detail::type_caster_generic;

  void load_value(py::detail::value_and_holder&& held) {
    if (!held.holder_constructed()) {
      const py::handle type(reinterpret_cast<PyObject*>(Py_TYPE(held.inst)));
      throw py::type_error(py::str("{}.{} object was never initialised: __new__() made it "
                                   "without __init__()")
                               .format(type.attr("__module__"), type.attr("__qualname__"))
                               .cast<std::string>());
    }
    py::detail::type_caster_base<T>::load_value(std::move(held));
  }
};

}  // namespace pelm::python
