#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <limits>

namespace pelm::python {

// An integer argument of the C++ API's width. Any int-like object converts; one outside the
// width raises OverflowError with the range, rather than the plain TypeError of a mismatch.
template <class T>
struct Checked {
  T value;
};
using Int16 = Checked<std::int16_t>;
using Int32 = Checked<std::int32_t>;

}  // namespace pelm::python

namespace pybind11::detail {

template <class T>
struct type_caster<pelm::python::Checked<T>> {
  PYBIND11_TYPE_CASTER(pelm::python::Checked<T>, const_name("int"));

  bool load(handle source, bool /*convert*/) {
    if (!source || !PyIndex_Check(source.ptr())) return false;
    const object number = reinterpret_steal<object>(PyNumber_Index(source.ptr()));
    if (!number) throw error_already_set();
    int overflow = 0;
    const long long read = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    if (read == -1 && PyErr_Occurred()) throw error_already_set();
    constexpr long long kMin = std::numeric_limits<T>::min();
    constexpr long long kMax = std::numeric_limits<T>::max();
    if (overflow != 0 || read < kMin || read > kMax) {
      PyErr_Format(PyExc_OverflowError, "%R does not fit a signed %d-bit integer (%lld to %lld)",
                   number.ptr(), static_cast<int>(sizeof(T) * 8), kMin, kMax);
      throw error_already_set();
    }
    value.value = static_cast<T>(read);
    return true;
  }

  static handle cast(pelm::python::Checked<T> number, return_value_policy, handle) {
    return PyLong_FromLongLong(number.value);
  }
};

}  // namespace pybind11::detail
