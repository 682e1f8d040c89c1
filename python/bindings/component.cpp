/*
 * Exposes the Component wrapper to Python as the class PELMXML. One group of methods stores
 * keywords and builds a message from templates; the other takes in a received message, parses it
 * and queries the resulting node table. A method converts its arguments first, then runs a lambda
 * on the wrapped PELMXML through Call or CallWithoutGil, which mark the object busy for that time.
 * Bytes, dicts and lists of records are made once that call has returned. Reading needs its order
 * kept: input, then parse, then queries, with the input lines left in place, since the queries
 * read attribute values from them.
 */
#include "component.hpp"

#include "integers.hpp"
#include "nodes.hpp"
#include "receive_calls.hpp"

#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pelm::python {
namespace {

// Cuts the text at each bar and keeps empty pieces: "ID|Type" gives "ID" and "Type", while "A||B"
// gives three names with an empty one in the middle.
std::vector<String> SplitNames(const String& joined) {
  std::vector<String> names;
  // Without this return the loop would push one empty name, and attribute_names() would give a
  // list holding "" instead of an empty list when nothing is found.
  if (joined.empty()) return names;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = joined.find(u'|', start);
    // For the last piece bar is npos, and substr clips the oversized length to the end of the
    // text. With "ID|Type" the first round takes substr(0, 2) and moves start to 3; the second
    // finds no bar and takes the rest, "Type". A bar at the very end leaves start equal to the
    // size, which substr accepts and answers with an empty piece.
    names.push_back(joined.substr(start, bar - start));
    if (bar == String::npos) return names;
    start = bar + 1;
  }
}

constexpr const char* kClassDoc =
    R"doc(One component object: a keyword table and the message built from templates, and a received
message with the node table that parse() builds from it.

Text is str throughout; the component works in 16-bit units, so positions count a character
outside the Basic Multilingual Plane as two. Line numbers, node indexes and positions start at
1. A failing call raises pelmxml.Error and leaves the object usable: nothing is rolled back.

An object serves one call at a time. parse() and the bytes-in calls release the GIL, and a call
on the same object from another thread meanwhile raises RuntimeError; objects are independent
of each other, so give each thread its own.

Args:
    clock: where builds read the time for the JMF.TimeStamp keyword: any object with
        ``local_now()`` returning a naive datetime.datetime of local time and ``time_zone()``
        returning a TimeZoneInfo (see pelmxml.Clock). None, the default, uses the machine's
        clock and time-zone settings.
)doc";

// A clock that refers back to its object makes a cycle through C++, which the collector can
// see and break only through these.
void CollectCycles(PyHeapTypeObject* heapType) {
  // pybind11 runs this setup before it calls PyType_Ready, so the flag and both slots are in place
  // when the type is completed. Setting them on a finished type would be too late for subclasses
  // and allocation to take them into account reliably.
  PyTypeObject* type = &heapType->ht_type;
  type->tp_flags |= Py_TPFLAGS_HAVE_GC;
  type->tp_traverse = [](PyObject* self, visitproc visit, void* arg) {
    // An instance of a heap type holds a reference to its type, so the type is visited as well as
    // the clock. Py_VISIT returns from the lambda at once when the visitor gives a non-zero
    // result.
    Py_VISIT(Py_TYPE(self));
    // The collector can reach an object whose __init__ has not run, for example one made with
    // __new__ alone. Initialised gives null for it, and 0 tells the collector to carry on with
    // nothing more visited.
    const Component* component = Initialised(self);
    return component ? component->Traverse(visit, arg) : 0;
  };
  type->tp_clear = [](PyObject* self) {
    // Breaks the cycle from the clock's side: Component::Clear passes the request on to the
    // PythonClock and does nothing for an object that uses the host's clock. The component itself
    // stays constructed until the object is deallocated.
    if (Component* component = Initialised(self)) component->Clear();
    return 0;
  };
}

// Adds the methods that fill the keyword table, build the message and read it out. They go through
// Call and so keep the GIL, which a build needs because it may ask a clock written in Python for
// the time. If that clock calls back into the same object, the busy mark is already set and the
// inner call raises RuntimeError.
void BindBuilding(py::class_<Component>& cls) {
  cls.def(
         "set_keyword_value",
         [](Component& c, const String& key, const String& value) {
           c.Call([&](PELMXML& x) { x.SetKeywordValue(key, value); });
         },
         py::arg("key"), py::arg("value"),
         R"doc(Stores a keyword value for templates (SetKeywordValue).

The key is the element name and the placeholder's name joined by ".", such as ``"Query.ID"``,
taken exactly: a space is part of the key. Each placeholder that looks the key up takes its
next value: a value with "|" in it is a list, one piece each, then ""; a value without "|" is
taken once, so a second ``<Query [ID=]/>`` gets ``ID=""``. Setting a key again replaces its
value and starts over.
)doc")
      .def(
          "clear_keyword_table",
          [](Component& c) { c.Call([](PELMXML& x) { x.ClearKeywordTable(); }); },
          "Removes every keyword (ClearKeywordTable).")
      .def(
          "build",
          [](Component& c, const String& action, std::vector<String> lines, bool retainFormat) {
            // Lines gives the array lower bound 1, which is where Build starts reading: two
            // template lines become elements 1 and 2. With lower bound 0 the first line would be
            // left unread. The vector is this call's own copy of the Python sequence, so it can be
            // moved from.
            const StringArray templateLines = StringArray::Lines(std::move(lines));
            c.Call([&](PELMXML& x) { x.Build(action, templateLines, Variant(retainFormat)); });
          },
          py::arg("action"), py::arg("template"), py::kw_only(), py::arg("retain_format") = false,
          R"doc(Expands a template into the message (Build).

Args:
    action: ``""`` or ``"TYPE"`` clears the message and writes the XML declaration first;
        ``"BODY"`` appends to the body part; ``"INIT"`` (any case) only clears the keyword
        table; other case forms of ``"type"`` and ``"body"`` append to the header; anything
        else does nothing.
    template: the template lines, any sequence of str; its first item is line 1.
    retain_format: keep the leading spaces of each line instead of removing them.

Each placeholder ``[Name]`` becomes the escaped next value of the key *Element*.Name, and
``[Name=]`` the whole attribute, dropped with the character before it when the key is missing
(``[Name]`` then writes ``*REMOVE*``; unfilled_placeholders() lists them). *Element* is the name
of the last start tag with a space after its name, on this line or an earlier one of this
build: after ``<Query ID="1">``, ``<Note>[Text]</Note>`` reads ``Query.Text``.
A line reading ``BODY`` ends the header of an envelope: the lines after it go to the footer.
Before expanding, the build stores the clock's time stamp under ``JMF.TimeStamp``.
)doc")
      .def(
          "clear_output", [](Component& c) { c.Call([](PELMXML& x) { x.ClearOutput(); }); },
          "Empties the message: header, body and footer (ClearOutput).")
      .def(
          "message_line_count",
          [](Component& c) { return c.Call([](PELMXML& x) { return x.MessageLineCount(); }); },
          "The number of lines of the built message (MessageLineCount).")
      .def(
          "message_line",
          [](Component& c, Int16 line) {
            return c.Call([&](PELMXML& x) { return x.MessageLine(line.value); });
          },
          py::arg("line"),
          R"doc(Line ``line`` of the built message, from 1, ending in CR LF as sent (MessageLine).

The header lines come first, then the body, then the footer. A number of 0 or less, or beyond
the last line, gives "".
)doc")
      .def(
          "message_bytes",
          [](Component& c) {
            // The explicit py::bytes matters: pybind11 would turn a returned std::string into a
            // str by decoding it, and the caller would not get the encoded message.
            const std::string bytes = c.Call([](PELMXML& x) { return x.MessageBytes(); });
            return py::bytes(bytes);
          },
          R"doc(The whole built message as UTF-8 bytes, every line ending in CR LF (MessageBytes).
)doc")
      .def(
          "message_text",
          [](Component& c) { return c.Call([](PELMXML& x) { return x.MessageText(); }); },
          R"doc(The whole built message as one str, every line ending in CR LF (MessageText).
)doc")
      .def(
          "unfilled_placeholders",
          [](Component& c) {
            // The lambda returns by value, so this is a copy that no longer depends on the
            // component. The busy mark is gone before the import and the record calls below run
            // Python code, and that code may use the same object again.
            const std::vector<UnfilledPlaceholder> unfilled =
                c.Call([](PELMXML& x) { return x.UnfilledPlaceholders(); });
            // Imported when the method is called, so loading the extension does not need this
            // Python module. After the first time the import is a lookup among the loaded modules.
            const py::object record =
                py::module_::import("pelmxml._checks").attr("UnfilledPlaceholder");
            py::list placeholders;
            for (const UnfilledPlaceholder& p : unfilled) {
              // The values are passed by position, so their order has to match the fields of the
              // Python record: template_line, template_position, key, attribute.
              placeholders.append(record(p.templateLine, p.templatePosition, p.key, p.attribute));
            }
            return placeholders;
          },
          R"doc(The placeholders of the last build() whose keys were not set, in the order it expanded
them, as UnfilledPlaceholder records (template_line, template_position, key, attribute).

A build that failed lists those of the lines it finished; an "INIT" build, or an action that
matches none, lists none. A key set to ``"*REMOVE*"`` on purpose is not listed.
)doc")
      .def(
          "unused_keywords",
          [](Component& c) { return c.Call([](PELMXML& x) { return x.UnusedKeywords(); }); },
          R"doc(The keys that no placeholder has read since they were last set, in the order they were
first set. ``JMF.TimeStamp``, which every build stores itself, is left out.

A key with a typo, or with a space before its "=", shows up here.
)doc");
}

// Adds the methods that take in a received message, parse it and query it. The two bytes-in calls
// and parse release the GIL, so they may touch C++ values only while they run; the queries keep
// it. Queries that search share the keyword-only arguments nth, begin and end, whose defaults 1, 0
// and 0 ask for the first match in the whole table.
void BindReading(py::class_<Component>& cls) {
  cls.def(
         "add_input",
         [](Component& c, const String& line) { c.Call([&](PELMXML& x) { x.AddInput(line); }); },
         py::arg("line"),
         R"doc(Appends one line of a received message, stored exactly as given (AddInput).
)doc")
      .def(
          "add_input_bytes",
          [](Component& c, const py::object& data) {
            // Taken before the GIL is released and given back after it is held again, since both
            // ends of a buffer export need it. An object that exports no buffer raises here,
            // before the component is marked busy.
            const ByteView bytes(data);
            // The lambda reads just the pointer and length of the held buffer, no Python object.
            // If it throws, CallWithoutGil unwinds in reverse order: the GIL is taken back first,
            // then the busy mark is cleared, so the mark is still written with the GIL held.
            c.CallWithoutGil([&](PELMXML& x) { x.AddInputBytes(bytes.view()); });
          },
          py::arg("data"),
          R"doc(Appends a whole received message given as bytes (AddInputBytes).

Takes any bytes-like object. A line ends at LF or CR LF (a lone CR stays in its line), a final
line end adds no empty line, and a leading byte order mark is dropped.

The encoding is fixed by the first bytes added after clear_input(): a byte order mark (UTF-8,
UTF-16LE, UTF-16BE), else the XML declaration at the start (UTF-8, UTF-16, ISO-8859-1,
US-ASCII or windows-1252, by their registered names too, such as latin1 or cp1252, in any
case), else UTF-8. Later calls until clear_input() read their bytes in that encoding. Lines and
positions are those of the decoded text.

Another declared encoding raises ConversionError naming it ('unsupported encoding "NAME"'); a
malformed byte raises ConversionError with the byte offset, the input line and position, and
the encoding it was read as ("malformed UTF-8", "malformed UTF-16LE", ...). After any failure
no line has been added. Releases the GIL while it runs.
)doc")
      .def(
          "add_input_file",
          [](Component& c, const std::filesystem::path& path) {
            // The str or PathLike has already become a C++ path by the time the lambda runs, so no
            // Python object is read without the GIL.
            c.CallWithoutGil([&](PELMXML& x) { x.AddInputFile(path.string()); });
          },
          py::arg("path"),
          R"doc(Appends the received message that the file at ``path`` holds, as add_input_bytes of
its bytes would (AddInputFile).

Takes a str or os.PathLike. Its encoding is found as add_input_bytes finds it (a byte order
mark, else the XML declaration, else UTF-8). A file that cannot be opened or read raises
pelmxml.FileError, an InvalidArgumentError that is also the OSError Python raises for it
(FileNotFoundError for a missing file, PermissionError, IsADirectoryError); an encoding not read
or a malformed byte raises ConversionError, as in add_input_bytes. Each names the path, and then
no line has been added. Releases the GIL while it runs.
)doc")
      .def(
          "clear_input", [](Component& c) { c.Call([](PELMXML& x) { x.ClearInput(); }); },
          R"doc(Removes the received lines (ClearInput). The node table stays until the next parse().
)doc")
      .def(
          "parse", [](Component& c) { c.CallWithoutGil([](PELMXML& x) { x.Parse(); }); },
          R"doc(Builds the node table from the received lines (Parse). Releases the GIL while it runs.

Malformed XML is no error: the scanner records what it meets and goes on. The queries read
attribute values from the lines as they stand, so keep them unchanged while querying.
)doc")
      .def(
          "find_node",
          [](Component& c, const String& element, const String& attribute, const String& value,
             Int16 nth, Int32 begin, Int32 end) {
            // The component takes the range and the count before the names, the reverse of the
            // Python signature. A call find_node("*Response", nth=2, begin=3, end=9) becomes
            // GetNodePointer(3, 9, 2, "*Response", "", ""), where the empty value arrives as a
            // String variant and stands for no value test.
            return c.Call([&](PELMXML& x) {
              return x.GetNodePointer(begin.value, end.value, nth.value, element, attribute,
                                      Variant(value));
            });
          },
          py::arg("element"), py::arg("attribute") = String(), py::arg("value") = String(),
          py::kw_only(), py::arg("nth") = Int16{1}, py::arg("begin") = Int32{0},
          py::arg("end") = Int32{0}, R"doc(The index of the node found, or 0 (GetNodePointer).

Args:
    element: an element path matched exactly, such as ``"JMF.Response"``, or ``"*"`` and a
        suffix that the path must end with, character by character: ``"*Response"``.
    attribute: "" for no attribute test; else the node must carry this attribute, its name
        matched exactly, or in any case when written in braces: ``"{type}"``.
    value: the value the attribute must have, with entities decoded; "" for any value.
    nth: take the nth node that passes; 1 or less takes the first.
    begin: the first node index searched; 0 or less means 1.
    end: the last node index searched; 0 or less means the last node.
)doc")
      .def(
          "node_value",
          [](Component& c, const String& element, const String& attribute, const String& default_,
             Int16 nth, Int32 begin, Int32 end) {
            // Same argument order as in find_node, with the fallback in the place of the wanted
            // value. The fallback is text, "" when left out, so a caller who must tell a missing
            // attribute from an empty one has to pass a default that cannot occur as a value.
            return c.Call([&](PELMXML& x) {
              return x.NodeValue(begin.value, end.value, nth.value, element, attribute,
                                 Variant(default_));
            });
          },
          py::arg("element"), py::arg("attribute"), py::arg("default") = String(), py::kw_only(),
          py::arg("nth") = Int16{1}, py::arg("begin") = Int32{0}, py::arg("end") = Int32{0},
          R"doc(The value of an attribute of the node found, or ``default`` (NodeValue).

Searches as find_node() does with no value wanted, and gives the value of the first attribute
whose name matches ``attribute``, with entities decoded.
)doc")
      .def(
          "attribute_names",
          [](Component& c, const String& element, const String& attribute, Int16 nth, Int32 begin,
             Int32 end) {
            // One string comes back for the whole tag. A "|" cannot occur in an XML name, so
            // splitting there keeps the names of a well-formed tag intact.
            const String joined = c.Call([&](PELMXML& x) {
              return x.AttributeNames(begin.value, end.value, nth.value, element, attribute);
            });
            return SplitNames(joined);
          },
          py::arg("element"), py::arg("attribute") = String(), py::kw_only(),
          py::arg("nth") = Int16{1}, py::arg("begin") = Int32{0}, py::arg("end") = Int32{0},
          R"doc(The names of the attributes of the node found, in order; [] when nothing is found
(AttributeNames).

Searches as find_node() does with no value wanted. The component joins the names with "|",
and they are split there again.
)doc")
      .def(
          "node_range",
          [](Component& c, Int32 node) {
            // GetNodeBegEnd gives its results through the two reference arguments; they are
            // returned as a pair, which pybind11 turns into a tuple. A last of 0 can be passed on
            // unchanged, because the searches read an end of 0 as the last node.
            return c.Call([&](PELMXML& x) {
              std::int32_t first = 0;
              std::int32_t last = 0;
              x.GetNodeBegEnd(node.value, first, last);
              return std::make_pair(first, last);
            });
          },
          py::arg("node"),
          R"doc(The node range ``(begin, end)`` of a node and everything inside it (GetNodeBegEnd).

Pass it on as ``begin=`` and ``end=`` to search inside the element. ``end`` is 0 for a node
that was never closed, which makes a search run to the last node.
)doc")
      .def(
          "node_text",
          [](Component& c, Int32 node) {
            return c.Call([&](PELMXML& x) { return x.NodeText(node.value); });
          },
          py::arg("node"),
          R"doc(The element text of node ``node``: the character data directly inside it (NodeText).

Child elements, comments and processing instructions are left out; references are decoded as in
attribute values, CDATA sections kept as written, and each line end is "\n". A node that never
closed has the text up to the end of the input. Read from the input lines as they stand, like
attributes: a node outside the table, or one whose lines are gone, raises IndexError.
)doc")
      .def(
          "attributes",
          [](Component& c, Int32 node) {
            // Copied out by value as in unfilled_placeholders, so the dict is built when the
            // object is free for other calls again.
            const std::vector<Attribute> attributes =
                c.Call([&](PELMXML& x) { return x.NodeAttributes(node.value); });
            return AttributeDict(attributes);
          },
          py::arg("node"),
          R"doc(The attributes of node ``node`` as a dict of name to value, in the order of the tag
(NodeAttributes).

Values have their references decoded, as node_value() gives them; a name written twice keeps
its first value, the one node_value() reads. Read from the input lines as they stand, like
node_text(): a node outside the table, or one whose lines are gone, raises IndexError.
)doc")
      .def(
          "node_count",
          [](Component& c) { return c.Call([](PELMXML& x) { return x.NodeCount(); }); },
          "The number of nodes in the table of the last parse().")
      .def(
          "node",
          [](Component& c, Int32 index) {
            // The record is made inside the call, unlike the dict of attributes(), because
            // MakeNode reads from the component itself and needs it to stay reserved meanwhile.
            return c.Call([&](PELMXML& x) { return MakeNode(x, index.value); });
          },
          py::arg("index"),
          R"doc(The record of node ``index`` (1 to node_count()), the numbering the queries use.
)doc")
      .def_property_readonly(
          "nodes",
          [](const py::object& self) {
            // A view of an object never initialised would fail only when first read.
            py::cast<const Component&>(self);
            // NodeTable is a Python class and is given the PELMXML object, not the C++ component
            // behind it, which is why this property takes self as a py::object.
            return py::module_::import("pelmxml._nodes").attr("NodeTable")(self);
          },
          R"doc(The node table as a read-only sequence of Node records.

A view: it reads the table as it stands, also after a later parse(). As a sequence it counts
from 0, so ``nodes[0]`` is node 1; each record carries its own ``index``.
)doc");
}

}  // namespace

void BindComponent(py::module_& m) {
  py::class_<Component> cls(m, "PELMXML", kClassDoc, py::custom_type_setup(CollectCycles));
  cls.attr("__module__") = kPublicModule;
  // None selects the machine's clock inside Component; anything else is wrapped in a PythonClock,
  // which raises TypeError when a required method is absent, so that no object is constructed.
  cls.def(py::init([](const py::object& clock) { return std::make_unique<Component>(clock); }),
          py::arg("clock") = py::none());
  BindBuilding(cls);
  BindReading(cls);
  // Comes after both groups: a method swapped through detail::Replace must already exist on the
  // class, since Replace looks the original up by name.
  SpeedUpReceiveCalls(cls);
}

}  // namespace pelm::python
