#pragma once

#include "bindings.hpp"

#include <pelmxml/clock.hpp>

#include <memory>

namespace pelm::python {

// The host's clock for None; otherwise the object's local_now() and time_zone(), called
// whenever the component asks for the time.
std::shared_ptr<const Clock> ClockFrom(const py::object& clock);

// A datetime.datetime to the second; `what` names the value in the TypeError for anything else.
DateTime ToDateTime(py::handle value, const char* what);
py::object FromDateTime(const DateTime& date);

}  // namespace pelm::python
