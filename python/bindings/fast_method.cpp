/*
 * Helps methods that take their arguments as a plain C array to stand in for ones bound by
 * pybind11. Gather sorts a call's arguments into fixed slots, and LoadText and LoadOptionalText
 * turn a slot into 16-bit text. Where one of them returns false, the caller can pass the untouched
 * arguments to CallOriginal, using the original method that Replace returned when it installed the
 * new one.
 */
#include "fast_method.hpp"

#include "text_caster.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace pelm::python {
namespace detail {

// Expects out to hold count null pointers: one still null afterwards marks an argument not given,
// and one already filled reveals a duplicate. With names (element, attribute), a call f("A",
// attribute="ID") has nargs 1, so "A" goes to out[0] and args[1] to out[1].
bool Gather(PyObject* const* names, std::size_t count, std::size_t positional,
            PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, PyObject** out) {
  if (static_cast<std::size_t>(nargs) > positional) return false;
  std::copy(args, args + nargs, out);
  const Py_ssize_t keywords = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
  for (Py_ssize_t k = 0; k < keywords; ++k) {
    PyObject* name = PyTuple_GET_ITEM(kwnames, k);
    // A call site's names are interned, as ours are; another str of the same text is found too.
    PyObject* const* found = std::find(names, names + count, name);
    if (found == names + count) {
      found = std::find_if(names, names + count,
                           [name](PyObject* known) { return PyUnicode_Compare(known, name) == 0; });
    }
    const auto i = static_cast<std::size_t>(found - names);
    if (i == count || out[i] != nullptr) return false;
    out[i] = args[nargs + k];
  }
  return true;
}

// Call it from inside a catch block: the translators look at the exception being handled.
void RaiseHandled() {
  if (py::detail::apply_exception_translators(
          py::detail::get_local_internals().registered_exception_translators)) {
    return;
  }
  if (py::detail::apply_exception_translators(
          py::detail::get_internals().registered_exception_translators)) {
    return;
  }
  PyErr_SetString(PyExc_SystemError, "Exception escaped from default exception translator!");
}

PyObject* CallOriginal(PyObject* original, PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                       PyObject* kwnames) {
  const Py_ssize_t keywords = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
  try {
    std::vector<PyObject*> all{self};
    all.insert(all.end(), args, args + nargs + keywords);
    return PyObject_Vectorcall(original, all.data(), static_cast<std::size_t>(nargs) + 1, kwnames);
  } catch (const std::bad_alloc&) {
    return PyErr_NoMemory();
  }
}

PyObject* Replace(py::handle cls, PyMethodDef& method) {
  py::object original = cls.attr(method.ml_name);
  const std::string doc = py::str(original.attr("__doc__"));
  // The definition lives as long as the process, and so does its docstring.
  char* kept = new char[doc.size() + 1];
  std::memcpy(kept, doc.c_str(), doc.size() + 1);
  method.ml_doc = kept;
  const py::object replacement = py::reinterpret_steal<py::object>(
      PyDescr_NewMethod(reinterpret_cast<PyTypeObject*>(cls.ptr()), &method));
  if (!replacement) throw py::error_already_set();
  py::setattr(cls, method.ml_name, replacement);
  return original.release().ptr();
}

}  // namespace detail

bool LoadText(PyObject* argument, String& units) {
  return argument != nullptr && PyUnicode_Check(argument) && CopyUnits(argument, units);
}

// An argument left out reads as empty text; one given must be a str.
bool LoadOptionalText(PyObject* argument, String& units) {
  if (argument != nullptr) return LoadText(argument, units);
  units.clear();
  return true;
}

}  // namespace pelm::python
