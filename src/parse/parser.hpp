#pragma once

#include "parse/input_lines.hpp"
#include "parse/node_table.hpp"

namespace pelm::detail {

// Rebuilds the node table from the input lines in one pass over their characters.
void Parse(const InputLines& lines, NodeTable& nodes);

}  // namespace pelm::detail
