#pragma once

#include "component.hpp"

namespace pelm::python {

// The calls a client makes for each message it receives, made fast in front of the methods
// that pybind11 defined for them: clear_input, add_input, add_input_bytes, parse, find_node,
// node_value, node_range, node_text, attributes, node and node_count.
void SpeedUpReceiveCalls(py::class_<Component>& cls);

}  // namespace pelm::python
