/*
 * Exposes the piece functions, the quoting and the zoned time stamp of GenLib as plain functions
 * of the extension module. Each lambda receives converted arguments, calls GenLib and returns the
 * result through pybind11's casters. The time stamp needs more: its date goes through ToDateTime,
 * its optional patterns may become missing markers, and its result is either a date or text. Two
 * wrappers around py::object carry the type names that its signature shows.
 */
#include "bindings.hpp"
#include "clock.hpp"
#include "integers.hpp"

#include <pelmxml/genlib.hpp>

#include <pybind11/stl.h>

#include <optional>

namespace pelm::python {
namespace {

// The stamp's date, taken as any object so that ToDateTime can name a wrong one, and its
// result; both only give signatures and help() the Python types, where pybind11 would say
// "handle" and "object".
struct DateArgument : py::object {
  using py::object::object;
  // pybind11 asks this whether an argument matches. A false would end the call in its general
  // TypeError before ToDateTime could look at the object.
  static bool check_(py::handle) { return true; }
};
struct StampResult : py::object {
  using py::object::object;
};

}  // namespace
}  // namespace pelm::python

namespace pybind11::detail {
// These specialisations must come before BindGenLib, whose def calls build the signatures from
// them, so the namespace is closed and opened again around them.
template <>
struct handle_type_name<pelm::python::DateArgument> {
  static constexpr auto name = const_name("datetime.datetime");
};
template <>
struct handle_type_name<pelm::python::StampResult> {
  static constexpr auto name = const_name("Union[datetime.datetime, str]");
};
}  // namespace pybind11::detail

namespace pelm::python {
namespace {

// None arrives as an empty optional and goes on as the missing marker, which keeps a pattern left
// out apart from one given as text.
Variant OptionalText(const std::optional<String>& text) {
  return text ? Variant(*text) : Variant::Missing();
}

}  // namespace

// Flat in the extension; pelmxml.genlib is the module that users import them from.
void BindGenLib(py::module_& m) {
  m.def(
       "piece_count",
       [](const String& text, const String& delimiter) {
         return GenLib::PieceCount(text, delimiter);
       },
       py::arg("text"), py::arg("delimiter"),
       R"doc(The number of pieces of ``text`` divided at ``delimiter`` (PieceCount).

"" has no pieces; a text without the delimiter is one piece. An empty delimiter makes any other
text one piece.
)doc")
      .def(
          "get_piece",
          [](const String& text, const String& delimiter, Int16 piece) {
            // The caster of Int16 has already checked the width, here and in the two functions
            // below: piece 32768 raises OverflowError before the lambda runs.
            return GenLib::GetPiece(text, delimiter, piece.value);
          },
          py::arg("text"), py::arg("delimiter"), py::arg("piece"),
          R"doc(Piece number ``piece`` of ``text``, from 1; "" when there is no such piece (GetPiece).
)doc")
      .def(
          "set_piece",
          [](const String& text, const String& delimiter, Int16 piece, const String& newPiece) {
            return GenLib::SetPiece(text, delimiter, piece.value, newPiece);
          },
          py::arg("text"), py::arg("delimiter"), py::arg("piece"), py::arg("new_piece"),
          R"doc(``text`` with piece number ``piece`` replaced by ``new_piece``, adding empty pieces up to it
when the text has fewer (SetPiece).
)doc")
      .def(
          "remove_piece",
          [](const String& text, const String& delimiter, Int16 piece) {
            return GenLib::RemovePiece(text, delimiter, piece.value);
          },
          py::arg("text"), py::arg("delimiter"), py::arg("piece"),
          R"doc(``text`` without piece number ``piece`` and its delimiter; unchanged when there is no such
piece (RemovePiece).
)doc")
      .def(
          "quoted", [](const String& text) { return GenLib::Quoted(text); }, py::arg("text"),
          R"doc(``text`` between double quotes (Quoted).
)doc")
      .def(
          "zoned_time_stamp",
          [](const DateArgument& date, const std::optional<String>& dateFormat,
             const std::optional<String>& zoneFormat,
             const std::optional<TimeZoneInfo>& zone) -> StampResult {
            const DateTime when = ToDateTime(date, "date");
            // The zone is dereferenced only in the branch where one was given; otherwise the
            // overload without a zone is called.
            const Variant stamp = zone ? GenLib::ZonedTimeStamp(when, OptionalText(dateFormat),
                                                                OptionalText(zoneFormat), *zone)
                                       : GenLib::ZonedTimeStamp(when, OptionalText(dateFormat),
                                                                OptionalText(zoneFormat));
            // The variant's own type decides the Python type: a Date becomes a datetime and
            // anything else is read as text, so a further result type would need its own branch
            // here.
            py::object result = stamp.type() == Variant::Type::Date ? FromDateTime(stamp.AsDate())
                                                                    : py::cast(stamp.AsString());
            // The reference is handed over without touching the count; borrowing the released
            // pointer instead would leak the object.
            return py::reinterpret_steal<StampResult>(result.release());
          },
          py::arg("date"), py::arg("date_format") = py::none(), py::arg("zone_format") = py::none(),
          py::kw_only(), py::arg("zone") = py::none(),
          R"doc(The time stamp text of ``date`` (ZonedTimeStamp).

Args:
    date: the local date and time, a datetime.datetime (read to the second).
    date_format: ``"yyyy-mm-ddThh:mm:ss"`` writes the date and time so; None gives ``date``
        back as a datetime.datetime, to the second, and writes nothing.
    zone_format: ``"hh:mm"`` appends the sign and the offset from UTC, such as ``-05:00``;
        None appends nothing.
    zone: the time-zone answer to use; None asks the machine's time-zone settings.

A build stamps its messages with both patterns: ``2026-01-05T12:00:00-05:00``.
)doc");
}

}  // namespace pelm::python
