/*
 * Turns a library Error that leaves a bound function into a Python exception. The registered
 * translator rethrows the stored exception and catches Error alone; Raise then picks the Python
 * class from the error's kind, fills it with the message and the context, and sets it as the
 * current Python error.
 */
#include "bindings.hpp"

#include <pelmxml/error.hpp>

#include <cstdint>
#include <exception>
#include <optional>

namespace pelm::python {
namespace {

// The classes live in pelmxml/_errors.py, where their documentation and fields are plain Python.
const char* ClassName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Overflow:
      return "OverflowError";
    case ErrorKind::Index:
      return "IndexError";
    case ErrorKind::Conversion:
      return "ConversionError";
    case ErrorKind::InvalidArgument:
      return "InvalidArgumentError";
  }
  // A kind without a case above gets the general class.
  return "Error";
}

// An unset field becomes None, so the Python constructor gets the same keywords for every error.
template <class T>
py::object OrNone(const std::optional<T>& field) {
  return field ? py::cast(*field) : py::none();
}

void Raise(const Error& error) {
  const ErrorContext& context = error.context();
  const py::object type = py::module_::import("pelmxml._errors").attr(ClassName(error.kind()));
  const py::object raised =
      type(error.what(), py::arg("status") = static_cast<std::uint32_t>(error.status()),
           py::arg("description") = error.description(), py::arg("detail") = error.detail(),
           py::arg("template_line") = OrNone(context.templateLine),
           py::arg("template_position") = OrNone(context.templatePosition),
           py::arg("key") = OrNone(context.key), py::arg("input_line") = OrNone(context.inputLine),
           py::arg("input_position") = OrNone(context.inputPosition),
           py::arg("byte_offset") = OrNone(context.byteOffset),
           py::arg("argument") = OrNone(context.argument));
  PyErr_SetObject(type.ptr(), raised.ptr());
}

}  // namespace

void BindErrors(py::module_&) {
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      // An exception of another type leaves the lambda again, and pybind11 offers it to the
      // translators registered before this one.
      if (thrown) std::rethrow_exception(thrown);
    } catch (const Error& error) {
      Raise(error);
    }
  });
}

}  // namespace pelm::python
