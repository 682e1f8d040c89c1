/*
 * Bridges the library's clock interface and Python: an object written in Python answers LocalNow()
 * and TimeZone(), and its answers are checked and converted before the library sees them. Both
 * calls take the GIL themselves, so the caller need not hold it. ToDateTime and FromDateTime
 * convert between datetime.datetime and DateTime, and BindClock registers TimeZoneInfo, the type
 * that a Python time_zone() must return.
 */
#include "clock.hpp"

#include "integers.hpp"

#include <string>
#include <utility>

namespace pelm::python {
namespace {

std::string TypeName(py::handle value) { return Py_TYPE(value.ptr())->tp_name; }

// Uses the constructor's argument names, so the text reads as a call: TimeZoneInfo(answer=1,
// bias=300, standard_bias=0, daylight_bias=-60).
std::string Repr(const TimeZoneInfo& zone) {
  return "TimeZoneInfo(answer=" + std::to_string(zone.answer) +
         ", bias=" + std::to_string(zone.Bias) +
         ", standard_bias=" + std::to_string(zone.StandardBias) +
         ", daylight_bias=" + std::to_string(zone.DaylightBias) + ")";
}

// Must compare the same four fields that __hash__ takes, so that equal zones have equal hashes.
bool Same(const TimeZoneInfo& a, const TimeZoneInfo& b) {
  return a.answer == b.answer && a.Bias == b.Bias && a.StandardBias == b.StandardBias &&
         a.DaylightBias == b.DaylightBias;
}

}  // namespace

PythonClock::PythonClock(py::object clock) : clock_(std::move(clock)) {
  // Checks only that the names exist; what the methods return is checked at each call.
  if (!py::hasattr(clock_, "local_now") || !py::hasattr(clock_, "time_zone")) {
    throw py::type_error("clock must provide local_now() and time_zone(), not " + TypeName(clock_));
  }
}

// The component may drop its clock wherever it is released; the reference goes back under the
// GIL.
PythonClock::~PythonClock() {
  // The member is emptied here because its own destructor runs after this body, when `gil` is
  // gone; by then it must hold no reference.
  py::gil_scoped_acquire gil;
  clock_ = py::object();
}

DateTime PythonClock::LocalNow() const {
  py::gil_scoped_acquire gil;
  return ToDateTime(clock_.attr("local_now")(), "local_now()");
}

TimeZoneInfo PythonClock::TimeZone() const {
  py::gil_scoped_acquire gil;
  const py::object zone = clock_.attr("time_zone")();
  if (!py::isinstance<TimeZoneInfo>(zone)) {
    throw py::type_error("time_zone() must return a pelmxml.TimeZoneInfo, not " + TypeName(zone));
  }
  return zone.cast<TimeZoneInfo>();
}

int PythonClock::Traverse(visitproc visit, void* arg) const {
  // Py_VISIT returns from this function when visit gives a non-zero result, and skips a null
  // pointer, as after Clear().
  Py_VISIT(clock_.ptr());
  return 0;
}

void PythonClock::Clear() { clock_ = py::object(); }

DateTime ToDateTime(py::handle value, const char* what) {
  const py::object datetime = py::module_::import("datetime").attr("datetime");
  // A subclass of datetime passes, a plain date does not. Microseconds and tzinfo are not read:
  // 10:20:30.999 becomes 10:20:30.
  if (!py::isinstance(value, datetime)) {
    throw py::type_error(std::string(what) + " must be a datetime.datetime, not " +
                         TypeName(value));
  }
  const auto field = [&value](const char* name) { return value.attr(name).cast<int>(); };
  return {field("year"), field("month"),  field("day"),
          field("hour"), field("minute"), field("second")};
}

py::object FromDateTime(const DateTime& date) {
  return py::module_::import("datetime")
      .attr("datetime")(date.year, date.month, date.day, date.hour, date.minute, date.second);
}

void BindClock(py::module_& m) {
  py::class_<TimeZoneInfo> zone(
      m, "TimeZoneInfo", R"doc(The time-zone answer of the platform, as the time stamp reads it.

``answer`` is 1 while standard time is in effect, 2 while daylight time is, 0 for a zone without
daylight saving time, and anything else for a failed query (the stamp then counts as UTC).
The biases are minutes, with UTC = local time + bias: 300 for five hours behind UTC, -60 for
one hour ahead. The offset in effect is ``bias + standard_bias`` (answer 1), ``bias +
daylight_bias`` (answer 2), or ``bias`` (answer 0).
)doc");
  zone.attr("__module__") = kPublicModule;
  // The fields are read-only in Python because the hash is computed from them: a zone used as a
  // dict key must not change.
  zone.def(py::init([](Int32 answer, Int32 bias, Int32 standardBias, Int32 daylightBias) {
             return TimeZoneInfo{answer.value, bias.value, standardBias.value, daylightBias.value};
           }),
           py::arg("answer"), py::arg("bias"), py::arg("standard_bias") = Int32{0},
           py::arg("daylight_bias") = Int32{0})
      .def_readonly("answer", &TimeZoneInfo::answer, "1 standard time, 2 daylight time, 0 none.")
      .def_readonly("bias", &TimeZoneInfo::Bias, "Minutes from local time to UTC.")
      .def_readonly("standard_bias", &TimeZoneInfo::StandardBias,
                    "Minutes added to ``bias`` in standard time.")
      .def_readonly("daylight_bias", &TimeZoneInfo::DaylightBias,
                    "Minutes added to ``bias`` in daylight time.")
      .def("__eq__", &Same, py::is_operator())
      .def("__hash__",
           [](const TimeZoneInfo& z) {
             return py::hash(py::make_tuple(z.answer, z.Bias, z.StandardBias, z.DaylightBias));
           })
      .def("__repr__", &Repr);
}

}  // namespace pelm::python
