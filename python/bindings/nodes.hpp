#pragma once

#include "bindings.hpp"

#include <pelmxml/component.hpp>

#include <cstdint>

namespace pelm::python {

// A node record as Python sees it: the entry and the index it has in the table.
struct Node {
  std::int32_t index;
  NodeEntry entry;
};

}  // namespace pelm::python
