/*
 * Turns a pelm::Error that leaves a bound call into a Python exception. BindErrors registers a
 * translator with pybind11, which hands an Error to Raise; Raise picks a class from
 * pelmxml._errors, creates an instance with the error's context as keyword arguments and sets it
 * as the current Python error. Other C++ exceptions leave the translator again, and pybind11
 * offers them to the next one.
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
  // Reached for a kind that has no case above; it is raised as plain Error.
  return "Error";
}

// An unset field becomes None, so the Python class gets the keyword either way.
template <class T>
py::object OrNone(const std::optional<T>& field) {
  return field ? py::cast(*field) : py::none();
}

// A file that could not be opened or read is also the OSError that Python raises for it.
py::object ErrorClass(const Error& error) {
  const py::module_ classes = py::module_::import("pelmxml._errors");
  const std::optional<int>& system = error.context().systemError;
  if (error.kind() == ErrorKind::InvalidArgument && system) {
    return classes.attr("file_error_class")(*system);
  }
  return classes.attr(ClassName(error.kind()));
}

void Raise(const Error& error) {
  const ErrorContext& context = error.context();
  const py::object type = ErrorClass(error);
  py::dict fields;
  fields["status"] = static_cast<std::uint32_t>(error.status());
  fields["description"] = error.description();
  fields["detail"] = error.detail();
  fields["template_line"] = OrNone(context.templateLine);
  fields["template_position"] = OrNone(context.templatePosition);
  fields["key"] = OrNone(context.key);
  fields["input_line"] = OrNone(context.inputLine);
  fields["input_position"] = OrNone(context.inputPosition);
  fields["byte_offset"] = OrNone(context.byteOffset);
  fields["argument"] = OrNone(context.argument);
  fields["path"] = OrNone(context.file);
  // Passed only when set, unlike the fields above, which are given as None.
  if (context.systemError) fields["system_error"] = *context.systemError;
  const py::object raised = type(error.what(), **fields);
  PyErr_SetObject(type.ptr(), raised.ptr());
}

}  // namespace

void BindErrors(py::module_&) {
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const Error& error) {
      Raise(error);
    }
  });
}

}  // namespace pelm::python
