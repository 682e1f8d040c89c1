/*
 * Answers the frequent calls on a component without pybind11's argument handling. Each struct
 * describes one method for FastMethod, and its Run finds the component, loads the arguments in
 * their plain forms, runs the query through the component and converts the answer. A null object
 * from Run means that nothing was done and that pybind11's method is to take the call, so Run must
 * give up before it changes the component, and must give None, not null, once it has. Exceptions
 * simply leave Run, and FastMethod turns them into Python errors.
 */
#include "receive_calls.hpp"

#include "fast_method.hpp"
#include "nodes.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace pelm::python {
namespace {

// A text result; units with a lone surrogate raise the UnicodeDecodeError they raise elsewhere.
py::object Text(const String& units) {
  py::object text = py::cast(units);
  // A null must not get out of here: FastMethod would take it for arguments it cannot handle and
  // run the whole call again through pybind11's method.
  if (!text) throw py::error_already_set();
  return text;
}

struct ClearInput {
  static constexpr const char* kName = "clear_input";
  static constexpr std::array<const char*, 0> kParameters{};
  static constexpr std::size_t kPositional = 0;
  static py::object Run(PyObject* self, const Arguments<0>&) {
    Component* component = Initialised(self);
    if (component == nullptr) return {};
    component->Call([](PELMXML& x) { x.ClearInput(); });
    // An empty object here would make pybind11's method clear the input a second time.
    return py::none();
  }
};

struct AddInput {
  static constexpr const char* kName = "add_input";
  static constexpr std::array<const char*, 1> kParameters{"line"};
  static constexpr std::size_t kPositional = 1;
  static py::object Run(PyObject* self, const Arguments<1>& arguments) {
    Component* component = Initialised(self);
    if (component == nullptr) return {};
    // Not into the object's units: a long line would keep its size there.
    String line;
    // Loaded before the component is called, so a line that is refused here has added nothing when
    // pybind11's method takes over. Otherwise the line could be added twice.
    if (!LoadText(arguments[0], line)) return {};
    component->Call([&](PELMXML& x) { x.AddInput(line); });
    return py::none();
  }
};

struct AddInputBytes {
  static constexpr const char* kName = "add_input_bytes";
  static constexpr std::array<const char*, 1> kParameters{"data"};
  static constexpr std::size_t kPositional = 1;
  static py::object Run(PyObject* self, const Arguments<1>& arguments) {
    Component* component = Initialised(self);
    // A call without `data` goes to pybind11's method, which raises the error for it.
    if (component == nullptr || arguments[0] == nullptr) return {};
    // The argument array holds borrowed pointers, hence the borrow. The view is made before
    // CallWithoutGil because it works on a Python object, and as a local it outlasts the call that
    // reads from it.
    const ByteView bytes(py::reinterpret_borrow<py::object>(arguments[0]));
    component->CallWithoutGil([&](PELMXML& x) { x.AddInputBytes(bytes.view()); });
    return py::none();
  }
};

struct Parse {
  static constexpr const char* kName = "parse";
  static constexpr std::array<const char*, 0> kParameters{};
  static constexpr std::size_t kPositional = 0;
  static py::object Run(PyObject* self, const Arguments<0>&) {
    Component* component = Initialised(self);
    if (component == nullptr) return {};
    // The lambda touches no Python object, which it must not do without the GIL.
    component->CallWithoutGil([](PELMXML& x) { x.Parse(); });
    return py::none();
  }
};

// find_node and node_value: element, attribute, a text, then nth, begin and end, read once the
// call is under way, into the object's units.
struct Search {
  // The three texts need three different units, since the query reads them all at once. The units
  // belong to the component and are reused by later calls, so a Search must not be kept beyond its
  // own call.
  explicit Search(Component& component)
      : element(component.Units(0)), attribute(component.Units(1)), text(component.Units(2)) {}

  String& element;
  String& attribute;
  String& text;
  // These defaults hold for arguments left out, as LoadInteger then leaves the number alone. An
  // `nth` of 40000 does not fit 16 bits, so Load fails and pybind11's method raises the error.
  std::int16_t nth = 1;
  std::int32_t begin = 0;
  std::int32_t end = 0;

  // Stops at the first argument that is not in its plain form, perhaps with some units already
  // written. That does no harm, as the fallback starts again from the Python arguments and each
  // successful Load writes all three texts, "" for an optional one left out.
  bool Load(const Arguments<6>& arguments, bool attributeRequired) {
    return LoadText(arguments[0], element) &&
           (attributeRequired ? LoadText(arguments[1], attribute)
                              : LoadOptionalText(arguments[1], attribute)) &&
           LoadOptionalText(arguments[2], text) && LoadInteger(arguments[3], nth) &&
           LoadInteger(arguments[4], begin) && LoadInteger(arguments[5], end);
  }
};

struct FindNode {
  static constexpr const char* kName = "find_node";
  static constexpr std::array<const char*, 6> kParameters{"element", "attribute", "value",
                                                          "nth",     "begin",     "end"};
  // The first three may be positional; nth, begin and end go by keyword. A fourth positional
  // argument does not fit, and pybind11's method reports it.
  static constexpr std::size_t kPositional = 3;
  static py::object Run(PyObject* self, const Arguments<6>& arguments) {
    Component* component = Initialised(self);
    if (component == nullptr) return {};
    // The optional keeps "not handled here" apart from every number the search can give, 0
    // included.
    const std::optional<std::int32_t> node = component->Call([&](PELMXML& x) {
      Search search(*component);
      if (!search.Load(arguments, false)) return std::optional<std::int32_t>();
      // The query takes the range and count before the texts, unlike the Python parameters, so the
      // order here matters: begin and end have the same type, and the compiler would not notice a
      // swap.
      return std::optional(x.GetNodePointer(search.begin, search.end, search.nth, search.element,
                                            search.attribute, Variant(search.text)));
    });
    return node ? py::int_(*node) : py::object();
  }
};

// Works as find_node does, except that `attribute` must be given and the third text is the default
// handed to the query.
struct NodeValue {
  static constexpr const char* kName = "node_value";
  static constexpr std::array<const char*, 6> kParameters{"element", "attribute", "default",
                                                          "nth",     "begin",     "end"};
  static constexpr std::size_t kPositional = 3;
  static py::object Run(PyObject* self, const Arguments<6>& arguments) {
    Component* component = Initialised(self);
    if (component == nullptr) return {};
    const std::optional<String> value = component->Call([&](PELMXML& x) {
      Search search(*component);
      if (!search.Load(arguments, true)) return std::optional<String>();
      return std::optional(x.NodeValue(search.begin, search.end, search.nth, search.element,
                                       search.attribute, Variant(search.text)));
    });
    // Tests whether there is a value, not whether it is empty: an empty string is a proper result
    // and becomes ''.
    return value ? Text(*value) : py::object();
  }
};

// The calls on one node: `answer` of the component and the node of their one argument.
template <class Answer>
py::object OnNode(PyObject* self, const Arguments<1>& arguments, Answer answer) {
  Component* component = Initialised(self);
  std::int32_t node = 0;
  // The null test is needed besides LoadInteger, which accepts a missing argument and would leave
  // node at 0. True is refused too, being a bool and not exactly an int, and goes to pybind11's
  // method.
  if (component == nullptr || arguments[0] == nullptr || !LoadInteger(arguments[0], node)) {
    return {};
  }
  return answer(*component, node);
}

struct NodeRange {
  static constexpr const char* kName = "node_range";
  static constexpr std::array<const char*, 1> kParameters{"node"};
  static constexpr std::size_t kPositional = 1;
  static py::object Run(PyObject* self, const Arguments<1>& arguments) {
    return OnNode(self, arguments, [](Component& component, std::int32_t node) {
      std::int32_t first = 0;
      std::int32_t last = 0;
      // Both ends come back through references, and the Python tuple is made only after the call
      // is over.
      component.Call([&](PELMXML& x) { x.GetNodeBegEnd(node, first, last); });
      return py::make_tuple(first, last);
    });
  }
};

struct NodeText {
  static constexpr const char* kName = "node_text";
  static constexpr std::array<const char*, 1> kParameters{"node"};
  static constexpr std::size_t kPositional = 1;
  static py::object Run(PyObject* self, const Arguments<1>& arguments) {
    return OnNode(self, arguments, [](Component& component, std::int32_t node) {
      return Text(component.Call([&](PELMXML& x) { return x.NodeText(node); }));
    });
  }
};

struct Attributes {
  static constexpr const char* kName = "attributes";
  static constexpr std::array<const char*, 1> kParameters{"node"};
  static constexpr std::size_t kPositional = 1;
  static py::object Run(PyObject* self, const Arguments<1>& arguments) {
    return OnNode(self, arguments, [](Component& component, std::int32_t node) {
      // Built by the same function as the `attributes` property of a record, so both give the same
      // order and keep the first value of a repeated name.
      return AttributeDict(component.Call([&](PELMXML& x) { return x.NodeAttributes(node); }));
    });
  }
};

struct NodeRecord {
  static constexpr const char* kName = "node";
  static constexpr std::array<const char*, 1> kParameters{"index"};
  static constexpr std::size_t kPositional = 1;
  static py::object Run(PyObject* self, const Arguments<1>& arguments) {
    return OnNode(self, arguments, [](Component& component, std::int32_t index) {
      // An index outside the table raises IndexError from MakeNode. The record owns its data, so
      // it stays valid when the component parses again.
      return py::cast(component.Call([&](PELMXML& x) { return MakeNode(x, index); }));
    });
  }
};

struct NodeCount {
  static constexpr const char* kName = "node_count";
  static constexpr std::array<const char*, 0> kParameters{};
  static constexpr std::size_t kPositional = 0;
  static py::object Run(PyObject* self, const Arguments<0>&) {
    Component* component = Initialised(self);
    if (component == nullptr) return {};
    return py::int_(component->Call([](PELMXML& x) { return x.NodeCount(); }));
  }
};

}  // namespace

// Runs after pybind11 has defined all of these methods on `cls`, since each Install takes over an
// existing one, with its docstring, and keeps it as the fallback. A new fast method needs its
// struct above and its line here.
void SpeedUpReceiveCalls(py::class_<Component>& cls) {
  FastMethod<ClearInput>::Install(cls);
  FastMethod<AddInput>::Install(cls);
  FastMethod<AddInputBytes>::Install(cls);
  FastMethod<Parse>::Install(cls);
  FastMethod<FindNode>::Install(cls);
  FastMethod<NodeValue>::Install(cls);
  FastMethod<NodeRange>::Install(cls);
  FastMethod<NodeText>::Install(cls);
  FastMethod<Attributes>::Install(cls);
  FastMethod<NodeRecord>::Install(cls);
  FastMethod<NodeCount>::Install(cls);
}

}  // namespace pelm::python
