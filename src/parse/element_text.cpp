/*
 * Collects an element's own text: character data waits in pending_ until a tag or Take flushes it,
 * decoded, into text_, where CDATA goes as written, so both keep document order.
 */
#include "parse/element_text.hpp"

#include "compose/entities.hpp"
#include "parse/parser.hpp"

namespace pelm::detail {

void ElementText::CDataEnd(std::int16_t level) {
  if (!Inside(level) || level != 2) return;
  // Line ends between the closer's characters belong to it.
  if (!text_.empty()) text_.pop_back();  // ">"
  // "a\n]\n]>" ends as "a\n": an LF before the first bracket is content and stays.
  for (int bracket = 0; bracket < 2; ++bracket) {
    while (!text_.empty() && text_.back() == u'\n') text_.pop_back();
    if (!text_.empty()) text_.pop_back();
  }
}

void ElementText::LineEnd(std::int16_t level, bool inCData) {
  if (!Inside(level) || level != (inCData ? 2 : 1)) return;
  // Gather already stored a CR ending the line as LF.
  if (!afterCr_) (inCData ? text_ : pending_).push_back(u'\n');
  afterCr_ = false;
}

void ElementText::Flush() {
  // Decoded only here, so references split between Characters calls are joined first.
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
