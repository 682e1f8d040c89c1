#pragma once

#include <pelmxml/text.hpp>

#include "parse/input_lines.hpp"
#include "parse/node_table.hpp"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace pelm::detail {

// The character data directly inside one element, gathered as the tokenizer tells it what it
// passes over from the element's "<" on. Depths count from the element at 1: its text is at
// depth 1, and a CDATA section directly inside it, a node of its own, at depth 2. Character data
// is decoded as attribute values are, each run between two tags whole; CDATA is taken as written.
// Each line end is an LF, and so are a CR LF and a lone CR.
class ElementText {
 public:
  template <class Ch>
  void Characters(const Ch* s, std::size_t n, std::int16_t level) {
    if (Inside(level) && level == 1) Gather(pending_, s, n);
  }
  // A tag begins: the character data before it is whole.
  void Markup(std::int16_t level) {
    if (Inside(level) && level == 1) Flush();
    started_ = true;
    afterCr_ = false;
  }
  template <class Ch>
  void CData(const Ch* s, std::size_t n, std::int16_t level) {
    if (Inside(level) && level == 2) Gather(text_, s, n);
  }
  // The CDATA section's "]]>", which CData() does not take, ends it.
  void CDataEnd(std::int16_t level);
  void LineEnd(std::int16_t level, bool inCData);

  // Whether the element has closed: the tokenizer has been outside it since it was inside.
  bool Closed() const noexcept { return closed_; }
  String Take() {
    Flush();
    return std::move(text_);
  }

 private:
  // Whether the tokenizer is inside the element: from its "<", the first tag told, until the
  // depth is below it again.
  bool Inside(std::int16_t level) {
    if (!started_) return false;
    if (level < 1) closed_ = true;
    return !closed_;
  }
  template <class Ch>
  void Gather(String& to, const Ch* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      const char16_t c = s[i];
      if (c == u'\n' && afterCr_) {
        afterCr_ = false;
        continue;
      }
      afterCr_ = c == u'\r';
      to.push_back(afterCr_ ? u'\n' : c);
    }
  }
  void Flush();

  String text_;
  String pending_;  // character data since the last tag, not decoded yet
  bool afterCr_ = false;
  bool started_ = false;
  bool closed_ = false;
};

// Tells `text` what the tokenizer passes over from the node's "<" until the node closes, or to the
// end of the input when it never did, by the same rules as Parse. The nodes of the subtree go to
// `subtree`, which keeps one block of room for the next read.
void ReadElementText(const InputLines& lines, const NodeRecord& node, ElementText& text,
                     NodeTable& subtree);

// The element text of node nNode: an index error outside the node table, and whatever reading
// the lines fails with. The scan records the subtree's nodes again in `subtree`.
String NodeText(std::int32_t nNode, const NodeTable& nodes, const InputLines& lines,
                NodeTable& subtree);

}  // namespace pelm::detail
