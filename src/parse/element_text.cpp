#include "parse/element_text.hpp"

#include "compose/entities.hpp"
#include "parse/parser.hpp"

#include <algorithm>

namespace pelm::detail {

void ElementText::CDataEnd(std::int16_t level) {
  if (!Inside(level) || level != 2) return;
  // The closer stands on one line, its three characters the last taken.
  text_.resize(text_.size() - std::min<std::size_t>(text_.size(), 3));
}

void ElementText::LineEnd(std::int16_t level, bool inCData) {
  if (!Inside(level) || level != (inCData ? 2 : 1)) return;
  if (!afterCr_) (inCData ? text_ : pending_).push_back(u'\n');
  afterCr_ = false;
}

void ElementText::Flush() {
  AppendDecodedEntities(text_, pending_);
  pending_.clear();
}

String NodeText(std::int32_t nNode, const NodeTable& nodes, const InputLines& lines,
                NodeTable& subtree) {
  const NodeRecord node = nodes.Slot(nNode);
  ElementText text;
  ReadElementText(lines, node, text, subtree);
  return text.Take();
}

}  // namespace pelm::detail
