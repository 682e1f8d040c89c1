#pragma once

#include "bindings.hpp"
#include "initialised.hpp"

#include <pelmxml/component.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace pelm::python {

// A node record as Python sees it: the entry and the index it has in the table, and the
// attributes as they were read when the record was made, or the error that reading them gave.
struct Node {
  std::int32_t index;
  NodeEntry entry;
  std::vector<Attribute> attributes;
  std::optional<Error> attributesError;
};

// The record of node `index` of the object; IndexError outside 1 to NodeCount().
Node MakeNode(const PELMXML& xml, std::int32_t index);

// Attributes as a dict in their order; a name written twice keeps its first value, the one that
// node_value() reads.
py::dict AttributeDict(const std::vector<Attribute>& attributes);

}  // namespace pelm::python

namespace pybind11::detail {

// Every argument of the class is read through it.
template <>
class type_caster<pelm::python::Node> : public pelm::python::InitialisedCaster<pelm::python::Node> {
};

}  // namespace pybind11::detail
