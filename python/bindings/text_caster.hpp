#pragma once

#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace pelm::python {

// A str as 16-bit units, written into `units` (whose capacity is reused). pybind11 encodes every
// str to a UTF-16 bytes object first; a str held in one or two bytes a character is copied into
// the units directly. False, with `units` unspecified, for the others and for a str with a lone
// surrogate (which the encoding refuses): those take pybind11's way.
inline bool CopyUnits(PyObject* text, std::u16string& units) {
#if PY_VERSION_HEX < 0x030C0000
  // Before 3.12 a str made by the old API holds no compact form until it is readied.
  if (PyUnicode_READY(text) != 0) {
    PyErr_Clear();
    return false;
  }
#endif
  const auto length = static_cast<std::size_t>(PyUnicode_GET_LENGTH(text));
  if (PyUnicode_KIND(text) == PyUnicode_1BYTE_KIND) {
    const Py_UCS1* chars = PyUnicode_1BYTE_DATA(text);
    // Not assign() of the range: for characters of another type it builds a string first.
    units.resize(length);
    std::copy(chars, chars + length, units.begin());
    return true;
  }
  if (PyUnicode_KIND(text) == PyUnicode_2BYTE_KIND) {
    const Py_UCS2* chars = PyUnicode_2BYTE_DATA(text);
    const bool surrogate =
        std::any_of(chars, chars + length, [](Py_UCS2 c) { return c >= 0xD800 && c <= 0xDFFF; });
    if (surrogate) return false;
    units.resize(length);
    std::copy(chars, chars + length, units.begin());
    return true;
  }
  return false;
}

// 16-bit units as a new str, made in the width its widest unit needs, where pybind11 decodes
// them as UTF-16 through a bytes object. Null for units with a surrogate: a pair or a lone one
// takes pybind11's way.
inline PyObject* NewStr(const std::u16string& units) {
  char16_t widest = 0;
  for (const char16_t unit : units) {
    if (unit >= 0xD800 && unit <= 0xDFFF) return nullptr;
    widest = std::max(widest, unit);
  }
  const auto length = static_cast<Py_ssize_t>(units.size());
  PyObject* text = PyUnicode_New(length, widest < 0x80 ? 0x7F : widest < 0x100 ? 0xFF : 0xFFFF);
  if (text == nullptr) throw pybind11::error_already_set();
  if (PyUnicode_KIND(text) == PyUnicode_1BYTE_KIND) {
    std::copy(units.begin(), units.end(), PyUnicode_1BYTE_DATA(text));
  } else {
    std::copy(units.begin(), units.end(), PyUnicode_2BYTE_DATA(text));
  }
  return text;
}

}  // namespace pelm::python

namespace pybind11::detail {

template <>
struct type_caster<std::u16string> : string_caster<std::u16string> {
  bool load(handle source, bool convert) {
    PyObject* text = source.ptr();
    if (text != nullptr && PyUnicode_Check(text) && pelm::python::CopyUnits(text, value)) {
      return true;
    }
    return string_caster<std::u16string>::load(source, convert);
  }

  static handle cast(const std::u16string& units, return_value_policy policy, handle parent) {
    if (PyObject* text = pelm::python::NewStr(units)) return text;
    return string_caster<std::u16string>::cast(units, policy, parent);
  }
};

}  // namespace pybind11::detail
