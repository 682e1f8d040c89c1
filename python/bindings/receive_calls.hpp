#pragma once

#include "component.hpp"

namespace pelm::python {

// The calls of a receive cycle, made fast in front of the methods that pybind11 defined for
// them: clear_input, add_input_bytes, parse, find_node, node_range and node_value.
void SpeedUpReceiveCalls(py::class_<Component>& cls);

}  // namespace pelm::python
