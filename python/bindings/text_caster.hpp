#pragma once

#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstddef>
#include <string>

// A str argument as 16-bit units. pybind11 encodes every str to a UTF-16 bytes object first;
// a str held in one or two bytes a character is copied into the units directly. Others, and a
// str with a lone surrogate (which the encoding refuses), take pybind11's way.
namespace pybind11::detail {

template <>
struct type_caster<std::u16string> : string_caster<std::u16string> {
  bool load(handle source, bool convert) {
    PyObject* text = source.ptr();
    if (text == nullptr || !PyUnicode_Check(text) || !Ready(text)) {
      return string_caster<std::u16string>::load(source, convert);
    }
    const auto length = static_cast<std::size_t>(PyUnicode_GET_LENGTH(text));
    if (PyUnicode_KIND(text) == PyUnicode_1BYTE_KIND) {
      const Py_UCS1* chars = PyUnicode_1BYTE_DATA(text);
      value.assign(chars, chars + length);
      return true;
    }
    if (PyUnicode_KIND(text) == PyUnicode_2BYTE_KIND) {
      const Py_UCS2* chars = PyUnicode_2BYTE_DATA(text);
      const bool surrogate =
          std::any_of(chars, chars + length, [](Py_UCS2 c) { return c >= 0xD800 && c <= 0xDFFF; });
      if (!surrogate) {
        value.assign(chars, chars + length);
        return true;
      }
    }
    return string_caster<std::u16string>::load(source, convert);
  }

 private:
  // Before 3.12 a str made by the old API holds no compact form until it is readied.
  static bool Ready(PyObject* text) {
#if PY_VERSION_HEX < 0x030C0000
    if (PyUnicode_READY(text) != 0) {
      PyErr_Clear();
      return false;
    }
#else
    static_cast<void>(text);
#endif
    return true;
  }
};

}  // namespace pybind11::detail
