#pragma once

#include "bindings.hpp"

#include <pelmxml/clock.hpp>

#include <memory>

namespace pelm::python {

// A clock object written in Python: its local_now() and time_zone() are called whenever the
// component asks for the time.
class PythonClock final : public Clock {
 public:
  explicit PythonClock(py::object clock);  // TypeError unless it has both methods
  ~PythonClock() override;
  PythonClock(const PythonClock&) = delete;
  PythonClock& operator=(const PythonClock&) = delete;

  DateTime LocalNow() const override;
  TimeZoneInfo TimeZone() const override;

  // For the garbage collector, so that a clock that refers back to its component is freed
  // together with it.
  int Traverse(visitproc visit, void* arg) const;
  void Clear();

 private:
  py::object clock_;
};

// A datetime.datetime to the second; `what` names the value in the TypeError for anything else.
DateTime ToDateTime(py::handle value, const char* what);
py::object FromDateTime(const DateTime& date);

}  // namespace pelm::python
