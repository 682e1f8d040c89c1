#pragma once

#include "bindings.hpp"
#include "clock.hpp"
#include "initialised.hpp"

#include <pelmxml/component.hpp>

#include <array>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace pelm::python {

// The component and whether a call on it is running. Parsing releases the GIL, so another
// thread could reach the object meanwhile, and a clock written in Python could call back into
// it during a build: the object serves one call at a time and refuses a second one.
class Component {
 public:
  explicit Component(const py::object& clock)
      : clock_(clock.is_none() ? nullptr : std::make_shared<PythonClock>(clock)),
        xml_(clock_ ? std::shared_ptr<const Clock>(clock_) : HostClock()) {}

  // The garbage collector's view: the one Python object the component holds is its clock.
  int Traverse(visitproc visit, void* arg) const {
    return clock_ ? clock_->Traverse(visit, arg) : 0;
  }
  void Clear() {
    if (clock_) clock_->Clear();
  }

  template <class F>
  decltype(auto) Call(F&& operation) {
    const Busy busy(*this);
    return operation(xml_);
  }

  // For the long calls that read no Python object while they run.
  template <class F>
  decltype(auto) CallWithoutGil(F&& operation) {
    const Busy busy(*this);
    const py::gil_scoped_release release;
    return operation(xml_);
  }

  // Units for the text arguments of a call in progress, which keep their capacity for the next
  // call: a lookup's element path is too long to be held without allocating.
  String& Units(std::size_t slot) { return units_[slot]; }

 private:
  class Busy {
   public:
    explicit Busy(Component& component) : component_(component) {
      if (component_.busy_) {
        throw std::runtime_error("this PELMXML object is in the middle of another call");
      }
      component_.busy_ = true;
    }
    ~Busy() { component_.busy_ = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    Component& component_;
  };

  std::shared_ptr<PythonClock> clock_;  // null for the host's clock
  PELMXML xml_;
  bool busy_ = false;  // read and written only with the GIL held
  std::array<String, 3> units_;
};

// A contiguous bytes-like object, held while the GIL is released: the export keeps it alive
// and keeps a bytearray from being resized meanwhile.
class ByteView {
 public:
  explicit ByteView(const py::object& data) {
    if (PyObject_GetBuffer(data.ptr(), &buffer_, PyBUF_SIMPLE) != 0) throw py::error_already_set();
  }
  ~ByteView() { PyBuffer_Release(&buffer_); }
  ByteView(const ByteView&) = delete;
  ByteView& operator=(const ByteView&) = delete;

  std::string_view view() const {
    return {static_cast<const char*>(buffer_.buf), static_cast<std::size_t>(buffer_.len)};
  }

 private:
  Py_buffer buffer_{};
};

// The component of a PELMXML object, or null while its __init__ has not run.
inline Component* Initialised(PyObject* self) {
  auto* instance = reinterpret_cast<py::detail::instance*>(self);
  const py::detail::value_and_holder held = instance->get_value_and_holder();
  return held.holder_constructed() ? held.template value_ptr<Component>() : nullptr;
}

}  // namespace pelm::python

namespace pybind11::detail {

// Every argument of the class is read through it.
template <>
class type_caster<pelm::python::Component>
    : public pelm::python::InitialisedCaster<pelm::python::Component> {};

}  // namespace pybind11::detail
