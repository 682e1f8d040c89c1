#include "parse/element_text.hpp"

#include "compose/entities.hpp"
#include "parse/table_builder.hpp"
#include "parse/tokenizer.hpp"

#include <algorithm>

namespace pelm::detail {
namespace {

// The events of an element's subtree read again: its nodes to a table of their own, whose
// depths tell where the character data stands, and its character data to the element text.
class ElementTextBuilder : public TableBuilder {
 public:
  static constexpr bool kReadsText = true;

  ElementTextBuilder(NodeTable& subtree, ElementText& text) : TableBuilder(subtree), text_(text) {}

  template <class Ch>
  void CharacterData(const Ch* s, std::size_t n) {
    text_.Characters(s, n, Level());
  }
  void TagBegins() { text_.Markup(Level()); }
  template <class Ch>
  void CDataCharacters(const Ch* s, std::size_t n) {
    text_.CData(s, n, Level());
  }
  void CDataEnds() { text_.CDataEnd(Level()); }
  void LineEndInText(bool inCData) { text_.LineEnd(Level(), inCData); }

 private:
  ElementText& text_;
};

}  // namespace

void ElementText::CDataEnd(std::int16_t level) {
  // the closer's characters end a CR's line end as any others would
  if (Inside(level) && level == 2) afterCr_ = false;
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

void ReadElementText(const InputLines& lines, const NodeRecord& node, ElementText& text,
                     NodeTable& subtree) {
  if (node.nBegLine < 1) return;
  // The node's subtree is scanned afresh from its "<", where the scan was between tags.
  subtree.Reset(0);
  Tokenizer<ElementTextBuilder> tokenizer(subtree, text);
  const std::int32_t last = node.nLastNode != 0 ? node.nEndLine : lines.Count();
  for (std::int32_t j = node.nBegLine;; ++j) {
    const bool first = j == node.nBegLine;
    LineText line;
    try {
      line = lines.Line(j);
    } catch (Error& error) {
      error.AtInput(j, first ? node.nBegPos : 1);
      throw;
    }
    const std::size_t skip =
        first ? std::min(static_cast<std::size_t>(node.nBegPos - 1), line.size) : 0;
    if (line.wide) {
      tokenizer.ScanLine(line.Wide() + skip, line.size - skip, j);
    } else {
      tokenizer.ScanLine(line.Narrow() + skip, line.size - skip, j);
    }
    if (text.Closed() || j >= last) break;
    tokenizer.LineEnd();
  }
  // A large subtree leaves no more than one block of room behind.
  subtree.Reset(0);
  subtree.ReleaseSpare();
}

String NodeText(std::int32_t nNode, const NodeTable& nodes, const InputLines& lines,
                NodeTable& subtree) {
  const NodeRecord node = nodes.Slot(nNode);
  ElementText text;
  ReadElementText(lines, node, text, subtree);
  return text.Take();
}

}  // namespace pelm::detail
