#pragma once

#include "parse/element_text.hpp"
#include "parse/input_lines.hpp"
#include "parse/node_table.hpp"

namespace pelm::detail {

// Rebuilds the node table from the input lines in one pass over their characters.
void Parse(const InputLines& lines, NodeTable& nodes);

// Tells `text` what the scanner passes over from the node's "<" until the node closes, or to the
// end of the input when it never did, by the same rules as Parse. The nodes of the subtree go to
// `subtree`, which keeps one block of room for the next read.
void ReadElementText(const InputLines& lines, const NodeRecord& node, ElementText& text,
                     NodeTable& subtree);

}  // namespace pelm::detail
