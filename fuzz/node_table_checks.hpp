#pragma once

// What holds for the node table of any input, checked in one pass over the nodes: cheap enough
// to run on every input of a fast target.

#include "parse/input_lines.hpp"
#include "parse/node_table.hpp"
#include "support.hpp"

#include <cstdint>
#include <vector>

namespace pelm::fuzz {

// The character at a node's line and 1-based position, which must lie in the input.
inline char16_t CharacterAt(const detail::InputLines& lines, std::int32_t line, std::int32_t pos) {
  Require(line >= 1 && line <= lines.Count(), "a node's line lies outside the input");
  const detail::LineText text = lines.Line(line);
  Require(pos >= 1 && static_cast<std::size_t>(pos) <= text.size,
          "a node's position lies outside its line");
  return text[static_cast<std::size_t>(pos) - 1];
}

inline bool Before(std::int32_t line, std::int32_t pos, std::int32_t otherLine,
                   std::int32_t otherPos) {
  return line < otherLine || (line == otherLine && pos < otherPos);
}

// Every node begins at a "<", in the order of the input, and ends where it begins or at a ">"
// after that. A closed node's range runs from itself to a node not before it and not past the
// table; the ranges nest, the nodes inside one lie deeper than it, and it closes after the last
// of them began.
inline void CheckNodeTable(const detail::NodeTable& nodes, const detail::InputLines& lines) {
  struct Open {
    std::int32_t last;
    std::int16_t level;
  };
  std::vector<Open> ranges;  // the closed nodes whose range holds the current one, innermost last
  const detail::NodeRecord* previous = nullptr;
  nodes.ForEachNode([&](std::int32_t i, const detail::NodeRecord& node) {
    Require(CharacterAt(lines, node.nBegLine, node.nBegPos) == u'<', "a node begins at no \"<\"");
    Require(previous == nullptr ||
                Before(previous->nBegLine, previous->nBegPos, node.nBegLine, node.nBegPos),
            "the nodes are out of the order of their \"<\"");
    previous = &node;
    if (node.nEndLine != node.nBegLine || node.nEndPos != node.nBegPos) {
      Require(Before(node.nBegLine, node.nBegPos, node.nEndLine, node.nEndPos),
              "a node ends before it begins");
      Require(CharacterAt(lines, node.nEndLine, node.nEndPos) == u'>', "a node ends at no \">\"");
    }
    while (!ranges.empty() && ranges.back().last < i) ranges.pop_back();
    if (!ranges.empty()) {
      Require(node.nLevel > ranges.back().level, "a node lies no deeper than the node it is in");
    }
    if (node.nLastNode == 0) return;
    Require(node.nLastNode >= i && node.nLastNode <= nodes.Count(),
            "a closed node's range runs outside the table");
    Require(ranges.empty() || node.nLastNode <= ranges.back().last,
            "a node's range runs past the range of the node it is in");
    const detail::NodeRecord& last = nodes.Slot(node.nLastNode);
    Require(Before(last.nBegLine, last.nBegPos, node.nEndLine, node.nEndPos),
            "a node closes before the last node inside it began");
    ranges.push_back({node.nLastNode, node.nLevel});
  });
}

}  // namespace pelm::fuzz
