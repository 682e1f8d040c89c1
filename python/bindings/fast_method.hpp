#pragma once

#include "bindings.hpp"

#include <pelmxml/text.hpp>

#include <array>
#include <cstddef>
#include <limits>

namespace pelm::python {

// The arguments of one call in the order of the parameters, null for one left out.
template <std::size_t N>
using Arguments = std::array<PyObject*, N>;

namespace detail {

// Puts each argument of a call in the place of its parameter among `names`, the first
// `positional` of which may be given by position; false for a call that does not fit them.
bool Gather(PyObject* const* names, std::size_t count, std::size_t positional,
            PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, PyObject** out);
// Sets the Python error for the exception being handled, as pybind11 does for its own methods.
void RaiseHandled();
PyObject* CallOriginal(PyObject* original, PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                       PyObject* kwnames);
// Puts `method` in the place of the one of that name that pybind11 defined on `cls`, with its
// docstring, and gives that one.
PyObject* Replace(py::handle cls, PyMethodDef& method);

}  // namespace detail

// A method that pybind11 defined, called the way CPython calls its own: pybind11 packs the
// arguments into a tuple and a dict and tries each caster in turn, about 0.2 us a call and
// twice that with keywords, which is most of a lookup in a small message. Method gives
//   static constexpr const char* kName;                        the method's name
//   static constexpr std::array<const char*, N> kParameters;   its parameters after self
//   static constexpr std::size_t kPositional;                  how many may be positional
//   static py::object Run(PyObject* self, const Arguments<N>&);
// Run takes the common forms of the arguments and gives the result, or a null object for any
// other form; then pybind11's method runs with the same arguments, so that conversions and
// their errors follow the one set of rules.
template <class Method>
class FastMethod {
 public:
  static void Install(py::handle cls) {
    for (std::size_t i = 0; i < kCount; ++i) {
      names_[i] = PyUnicode_InternFromString(Method::kParameters[i]);
      if (names_[i] == nullptr) throw py::error_already_set();
    }
    method_ = {Method::kName, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&Call)),
               METH_FASTCALL | METH_KEYWORDS, nullptr};
    original_ = detail::Replace(cls, method_);
  }

 private:
  static constexpr std::size_t kCount = Method::kParameters.size();

  static PyObject* Call(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                        PyObject* kwnames) {
    Arguments<kCount> arguments{};
    try {
      if (detail::Gather(names_.data(), kCount, Method::kPositional, args, nargs, kwnames,
                         arguments.data())) {
        if (py::object result = Method::Run(self, arguments)) return result.release().ptr();
      }
    } catch (py::error_already_set& error) {
      error.restore();
      return nullptr;
    } catch (...) {
      detail::RaiseHandled();
      return nullptr;
    }
    return detail::CallOriginal(original_, self, args, nargs, kwnames);
  }

  // Kept for the life of the process, as the method definition that refers to them.
  static inline std::array<PyObject*, kCount> names_{};
  static inline PyMethodDef method_{};
  static inline PyObject* original_ = nullptr;
};

// The common forms of the arguments. A text is a str copied directly into the units; one left
// out is "".
bool LoadText(PyObject* argument, String& units);
bool LoadOptionalText(PyObject* argument, String& units);

// An int of the width; one left out keeps `number`.
template <class T>
bool LoadInteger(PyObject* argument, T& number) {
  if (argument == nullptr) return true;
  if (!PyLong_CheckExact(argument)) return false;
  int overflow = 0;
  const long long read = PyLong_AsLongLongAndOverflow(argument, &overflow);
  if (overflow != 0 || read < std::numeric_limits<T>::min() ||
      read > std::numeric_limits<T>::max()) {
    return false;
  }
  number = static_cast<T>(read);
  return true;
}

}  // namespace pelm::python
