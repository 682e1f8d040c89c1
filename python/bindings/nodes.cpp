/*
 * Copies a node of the table into a self-contained record and exposes it to Python as a read-only,
 * hashable class. MakeNode checks the index, copies the entry and reads the attributes at once,
 * keeping an Error from that read in the record instead of throwing it. Each property is bound
 * through Field, which defines it with pybind11 and then puts a faster getter in front. Equality
 * and hash work on the same parts of a record, and the two must stay in step.
 */
#include "nodes.hpp"

#include "fast_property.hpp"

#include <string>

namespace pelm::python {
namespace {

// Path and marker go through Python's own repr, so quotes and escapes come out as in a Python
// literal. The attributes are left out.
std::string Repr(const Node& node) {
  const NodeEntry& e = node.entry;
  return "Node(index=" + std::to_string(node.index) +
         ", path=" + py::repr(py::cast(e.cPath)).cast<std::string>() +
         ", marker=" + py::repr(py::cast(e.cMarker)).cast<std::string>() +
         ", level=" + std::to_string(e.nLevel) + ", last_node=" + std::to_string(e.nLastNode) +
         ", begin_line=" + std::to_string(e.nBegLine) +
         ", begin_position=" + std::to_string(e.nBegPos) +
         ", end_line=" + std::to_string(e.nEndLine) +
         ", end_position=" + std::to_string(e.nEndPos) + ")";
}

// The hash of a record is the hash of this tuple. The attributes become a tuple of pairs, because
// a list or dict inside it would make hashing raise TypeError.
py::tuple Fields(const Node& node) {
  const NodeEntry& e = node.entry;
  py::list attributes;
  for (const Attribute& a : node.attributes) attributes.append(py::make_tuple(a.name, a.value));
  return py::make_tuple(node.index, e.cPath, e.cMarker, e.nLevel, e.nLastNode, e.nBegLine,
                        e.nBegPos, e.nEndLine, e.nEndPos, py::tuple(attributes));
}

// The fields of a record, each read by the property of its name.
py::object Index(const Node& n) { return py::int_(n.index); }
py::object Path(const Node& n) { return py::cast(n.entry.cPath); }
py::object Marker(const Node& n) { return py::cast(n.entry.cMarker); }
py::object Level(const Node& n) { return py::int_(n.entry.nLevel); }
py::object LastNode(const Node& n) { return py::int_(n.entry.nLastNode); }
py::object BeginLine(const Node& n) { return py::int_(n.entry.nBegLine); }
py::object BeginPosition(const Node& n) { return py::int_(n.entry.nBegPos); }
py::object EndLine(const Node& n) { return py::int_(n.entry.nEndLine); }
py::object EndPosition(const Node& n) { return py::int_(n.entry.nEndPos); }
py::object Attributes(const Node& n) {
  // Throws a copy, so the record keeps its error and every later read raises it again. The getter
  // that called this turns it into a Python exception.
  if (n.attributesError) throw *n.attributesError;
  return AttributeDict(n.attributes);
}

// `Get` is a template argument, so each field has its own FastProperty with its own static getter
// and fallback. Two properties sharing one `Get` would overwrite each other's.
template <py::object (*Get)(const Node&)>
void Field(py::class_<Node>& cls, const char* name, const char* doc) {
  // This has to come first: Install looks the property up on the class, takes its docstring and
  // keeps its getter for objects it cannot read itself.
  cls.def_property_readonly(name, Get, doc);
  FastProperty<Node, Get>::Install(cls, name);
}

}  // namespace

Node MakeNode(const PELMXML& xml, std::int32_t index) {
  // Tested before the table is touched. With 3 nodes, 1 to 3 pass while 0 and 4 raise; with an
  // empty table every index raises.
  if (index < 1 || index > xml.NodeCount()) throw py::index_error("node index out of range");
  Node node{index, xml.Node(index), {}, std::nullopt};
  // The other fields stay readable after clear_input(), as they were before records had
  // attributes.
  try {
    node.attributes = xml.NodeAttributes(index);
  } catch (const Error& error) {
    // Only an Error is kept for later; any other exception leaves MakeNode, and no record is made.
    // The attributes stay empty, as the assignment never took place.
    node.attributesError = error;
  }
  return node;
}

py::dict AttributeDict(const std::vector<Attribute>& attributes) {
  py::dict dict;
  for (const Attribute& attribute : attributes) {
    py::str name = py::cast(attribute.name);
    // Without this test a later duplicate would replace the value: a="1" a="2" has to give {'a':
    // '1'}.
    if (!dict.contains(name)) dict[name] = py::cast(attribute.value);
  }
  return dict;
}

void BindNodes(py::module_& m) {
  py::class_<Node> node(
      m, "Node", R"doc(One record of the node table: an element, or a comment or other ``<!`` tag.

Records are values: they compare equal when every field is equal, and they do not change when
the table is parsed again.
)doc");
  node.attr("__module__") = kPublicModule;
  Field<&Index>(node, "index",
                "The node's index in the table, from 1: the number the queries take and give.");
  Field<&Path>(node, "path",
               "The dotted element path, such as ``'JMF.Response'``; a comment ends in "
               "``'*CMT*'``.");
  Field<&Marker>(node, "marker",
                 "``'<*'`` when attributes may follow the name, ``'<>'`` when none can, ``''`` "
                 "for a comment.");
  Field<&Level>(node, "level", "The depth, 1 for the outermost.");
  Field<&LastNode>(node, "last_node",
                   "The index of the last node inside this one (its own when none is); 0 while "
                   "unclosed.");
  Field<&BeginLine>(node, "begin_line", "The input line of the node's ``<``, from 1.");
  Field<&BeginPosition>(node, "begin_position", "The position of the ``<`` in its line, from 1.");
  Field<&EndLine>(node, "end_line",
                  "The input line of the ``>`` that closed the node; ``begin_line`` while "
                  "unclosed.");
  Field<&EndPosition>(node, "end_position",
                      "The position of that ``>`` in its line; ``begin_position`` while unclosed.");
  Field<&Attributes>(
      node, "attributes",
      R"doc(The node's attributes as a dict of name to value, in the order of the tag, as
attributes() read them when the record was made: values with references decoded, a name written
twice with its first value. A new dict each time. Raises the error that reading them gave, such
as IndexError when the input lines were cleared before the record was made.
)doc");
  node.def(
          "__eq__",
          [](const Node& a, const Node& b) {
            // A part added to this comparison belongs in Fields only if equal records still give
            // equal hashes. pybind11 answers NotImplemented for an operand that is not a Node, so
            // comparing with another type gives False, not an error.
            return a.index == b.index && a.entry == b.entry && a.attributes == b.attributes;
          },
          py::is_operator())
      .def("__hash__", [](const Node& n) { return py::hash(Fields(n)); })
      .def("__repr__", &Repr);
}

}  // namespace pelm::python
