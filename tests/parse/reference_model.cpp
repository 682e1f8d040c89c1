#include "parse/reference_model.hpp"

#include "support/model_arithmetic.hpp"
#include "support/number.hpp"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cwctype>
#include <limits>

namespace pelm::testing {
namespace {

// Lies outside the range of char16_t, so it equals no real character. Scan uses it for "nothing
// seen yet", GetAttributes for a line end.
constexpr std::int32_t kNoChar = -1;
constexpr char16_t kSpace = u' ';
const String kDot = u".";

// Lower case by the C library's Unicode tables, not the component's own.
String Lower(std::u16string_view text) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  if (utf8 == locale_t{}) std::abort();
  String lower(text);
  for (char16_t& c : lower) {
    const auto mapped = towlower_l(static_cast<wint_t>(c), utf8);
    if (mapped <= 0xFFFF) c = static_cast<char16_t>(mapped);
  }
  return lower;
}

// The character a reference "&...;" stands for, as UTF-16, or nothing when it is none: the five
// named ones, and "&#N;" or "&#xH;" of a code point from 1 to 0x10FFFF that is no surrogate.
String Referenced(std::u16string_view reference) {
  static const std::pair<std::u16string_view, char16_t> kNamed[] = {
      {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
  for (const auto& [name, c] : kNamed) {
    if (reference == name) return String(1, c);
  }
  if (!reference.starts_with(u"&#") || reference.size() < 4) return {};
  const bool hex = reference[2] == u'x';
  const std::u16string_view digits =
      reference.substr(hex ? 3 : 2, reference.size() - (hex ? 4 : 3));
  if (digits.empty()) return {};
  std::uint64_t code = 0;
  for (const char16_t c : digits) {
    const std::u16string_view set = hex ? u"0123456789abcdef" : u"0123456789";
    std::size_t digit = set.find(c);
    if (hex && digit == std::u16string_view::npos && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    if (digit == std::u16string_view::npos) return {};
    code = std::min<std::uint64_t>(code * (hex ? 16 : 10) + digit, 0x110000);
  }
  if (code == 0 || code >= 0x110000 || (code >= 0xD800 && code <= 0xDFFF)) return {};
  if (code <= 0xFFFF) return String(1, static_cast<char16_t>(code));
  code -= 0x10000;
  return {static_cast<char16_t>(0xD800 + (code >> 10)),
          static_cast<char16_t>(0xDC00 + (code & 0x3FF))};
}

// An attribute value decoded in one pass from the left: each "&" up to the first ";" after it is
// a candidate, replaced when it is a reference and copied as written when not.
String Decode(std::u16string_view value) {
  String out;
  std::size_t i = 0;
  while (i < value.size()) {
    const std::size_t semicolon = value[i] == u'&' ? value.find(u';', i + 1) : String::npos;
    if (semicolon == String::npos) {
      out += value[i++];
      continue;
    }
    const std::u16string_view candidate = value.substr(i, semicolon + 1 - i);
    const String c = Referenced(candidate);
    out += c.empty() ? String(candidate) : c;
    i = semicolon + 1;
  }
  return out;
}

// A pattern in braces ignores letter case: "{id}" matches "ID", while plain "id" does not. The
// size test also keeps front() and back() off an empty pattern.
bool AttributeMatches(const String& name, std::u16string_view pattern) {
  if (pattern.size() >= 2 && pattern.front() == u'{' && pattern.back() == u'}')
    return Lower(name) == Lower(pattern.substr(1, pattern.size() - 2));
  return name == pattern;
}

// Expects digits only and checks nothing; an empty piece gives 0.
std::int32_t ReadDecimal(const String& piece) {
  std::int32_t n = 0;
  for (char16_t c : piece) n = n * 10 + (c - u'0');
  return n;
}

String OptionalText(const Variant& v) { return v.IsMissing() ? String() : ToText(v); }

// The tag scanner, one character at a time. The end of a line ends an element name, and is an LF
// among the last characters, so that no "-->", "]]>" or "?>" runs over it; elsewhere it is no
// character.
class Scan {
 public:
  Scan(std::vector<NodeEntry>& nodes, std::int32_t& count) : nodes_(nodes), count_(count) {}

  // j and i count from 1, so line[i] is the character after c. Cases that break are remembered at
  // the bottom; those that return have already done so themselves, and remembering twice would
  // spoil the look-behind.
  void Character(char16_t c, const String& line, std::int32_t j, std::int32_t i) {
    const auto length = static_cast<std::int32_t>(line.size());
    switch (state_) {
      case State::Text:
        if (c == u'<') {
          tagLine_ = j;
          tagPos_ = i;
          if (i + 1 <= length && line[static_cast<std::size_t>(i)] == u'!') {
            // The node is recorded before the kind of markup is known, so comments, CDATA sections
            // and declarations all carry this name.
            Record(u"*CMT*", u"");
            opener_.clear();
            state_ = State::MarkupOpen;  // the "!" is the opener's first character
          } else {
            // Kept for the whole tag, because it later tells an end tag ("/") and an instruction
            // ("?") from a start tag. It stays kNoChar when "<" ends the line.
            after_ = i + 1 <= length ? line[static_cast<std::size_t>(i)] : kNoChar;
            state_ = State::Name;
          }
        }
        break;
      case State::Name:
        if (IsWhite(c)) {
          NameEnds();
        } else if (c == u'>') {
          NameTagEnds(j, i);
        } else if (c != u'/') {
          name_ += c;
        }
        break;
      case State::Tag:
        if (c == u'>') {
          // previous_ skips spaces but not tabs, so "/ >" closes the node as "/>" does. Without
          // the slash the node stays open for its children.
          if (previous_ == u'/') PopNode(j, i);
          state_ = State::Text;
        } else if ((c == u'"' || c == u'\'') && significant_ == u'=') {
          quote_ = c;
          state_ = State::Quoted;
        }
        break;
      case State::Quoted:
        if (c == quote_) state_ = State::Tag;
        break;
      case State::Instruction:
        if (c == u'>' && last_ == u'?') {
          PopNode(j, i);
          state_ = State::Text;
        }
        break;
      case State::MarkupOpen: {
        // The characters from the "!" on, while they may still open a comment or a CDATA
        // section; any other "<!" tag is a declaration, and a "[" after "<!" opens its subset.
        const bool subset = opener_.starts_with(u"![");
        opener_ += c;
        if (opener_ == u"!--" || opener_ == u"![CDATA[") {
          state_ = opener_ == u"!--" ? State::Comment : State::CData;
          Remember(c);
          last_ = beforeLast_ = kNoChar;  // the opener does not close
          return;
        }
        if (!String(u"!--").starts_with(opener_) && !String(u"![CDATA[").starts_with(opener_)) {
          state_ = State::Declaration;
          // Quoted leaves its closing quote in this field, and Declaration would take a leftover
          // for an open quote and miss the ending ">".
          quote_ = 0;
          inSubset_ = subset;
          inSubsetComment_ = false;
          inSubsetInstruction_ = false;
          Declaration(c, j, i);
          return;
        }
        break;
      }
      case State::Comment:
      case State::CData: {
        const char16_t closer = state_ == State::Comment ? u'-' : u']';
        if (c == u'>' && last_ == closer && beforeLast_ == closer) {
          PopNode(j, i);
          state_ = State::Text;
        }
        break;
      }
      case State::Declaration:
        Declaration(c, j, i);
        return;
    }
    Remember(c);
  }

  void LineEnd() {
    if (state_ == State::Name) NameEnds();
    Recent(u'\n');
  }

 private:
  enum class State {
    Text,
    Name,
    Tag,
    Quoted,
    Instruction,
    MarkupOpen,
    Comment,
    CData,
    Declaration
  };

  static bool IsWhite(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

  void Remember(char16_t c) {
    if (c != kSpace) previous_ = c;
    if (!IsWhite(c)) significant_ = c;
    Recent(c);
  }

  // The last characters, which a line end joins as an LF.
  void Recent(char16_t c) {
    recent_ += c;
    if (recent_.size() > 3) recent_.erase(0, recent_.size() - 3);
    beforeLast_ = last_;
    last_ = c;
  }

  // A document type declaration ends at the first ">" outside quotes and outside its internal
  // subset; a comment or an instruction inside the subset may hold either.
  void Declaration(char16_t c, std::int32_t j, std::int32_t i) {
    if (inSubsetComment_) {
      if (c == u'>' && last_ == u'-' && beforeLast_ == u'-') inSubsetComment_ = false;
    } else if (inSubsetInstruction_) {
      if (c == u'>' && last_ == u'?') inSubsetInstruction_ = false;
    } else if (quote_ != 0) {
      if (c == quote_) quote_ = 0;
    } else if (c == u'"' || c == u'\'') {
      quote_ = c;
    } else if (inSubset_) {
      if (c == u']') {
        // Only the subset ends here; the declaration itself needs a later ">".
        inSubset_ = false;
      } else if (c == u'-' && recent_ == u"<!-") {
        inSubsetComment_ = true;
        Remember(c);
        last_ = beforeLast_ = kNoChar;
        return;
      } else if (c == u'?' && last_ == u'<') {
        inSubsetInstruction_ = true;
      }
    } else if (c == u'[') {
      inSubset_ = true;
    } else if (c == u'>') {
      PopNode(j, i);
      state_ = State::Text;
    }
    Remember(c);
  }

  // White space, or the end of the line, while the name is read.
  void NameEnds() {
    // In an end tag such as "</a >" white space changes nothing and the ">" finishes it. White
    // space before a name has begun is skipped.
    if (name_.empty() || after_ == u'/') return;
    Record(name_, u"<*");
    name_.clear();
    state_ = after_ == u'?' ? State::Instruction : State::Tag;
  }

  // A ">" while the name is read.
  void NameTagEnds(std::int32_t j, std::int32_t i) {
    // An instruction with no white space, such as "<?a?>", ends here without a node, because only
    // NameEnds records instructions.
    if (after_ == u'?') {
      if (last_ != u'?') return;  // inside the instruction
    } else if (previous_ == u'/') {
      // "<a/>" is opened and closed in one step. With no name, or in an end tag such as "</>",
      // only the innermost node's end moves and the depth stays.
      if (!name_.empty() && after_ != u'/') {
        Record(name_, u"<>");
        PopNode(j, i);
      } else {
        MarkNodeEnd(j, i);
      }
    } else if (after_ == u'/') {
      // Closes the innermost open node whatever name the end tag gives; names are not compared.
      PopNode(j, i);
    } else if (!name_.empty()) {
      Record(name_, u"<>");
    }
    name_.clear();
    after_ = kNoChar;
    state_ = State::Text;
  }

  // A node's path is the enclosing node's path and its whole name; at depth 0 and below there
  // is no enclosing node and the path is empty.
  void Record(const String& name, const String& marker) {
    level_ = Plus(level_, 1);
    String path;
    if (level_ >= 1) {
      // The slot above is filled, since depth rises only here and by one step at a time. "Item" at
      // depth 2 under "JMF" becomes "JMF.Item".
      path = level_ == 1 ? name : pathAt_[static_cast<std::size_t>(level_) - 1] + kDot + name;
      pathAt_.resize(std::max<std::size_t>(pathAt_.size(), static_cast<std::size_t>(level_) + 1));
      pathAt_[static_cast<std::size_t>(level_)] = path;
    }
    // open_ holds the numbers of the open nodes, one piece per depth: node 2 opened inside node 1
    // gives "1.2". It must be set before count_ rises, as it adds the 1 itself.
    open_ = GenLib::SetPiece(open_, kDot, level_, Number(Plus(count_, 1)));
    // PushNode
    count_ = Plus(count_, 1);
    // Three lines give slots 0 to 3, so a fourth node grows the table from 4 to 14 slots. Growth
    // may move the entries, so no reference to one may be kept across Record.
    if (count_ > static_cast<std::int32_t>(nodes_.size()) - 1)
      nodes_.resize(static_cast<std::size_t>(Plus(static_cast<std::int32_t>(nodes_.size()), 10)));
    // Begin and end both start at the "<"; closing the node moves the end.
    nodes_[static_cast<std::size_t>(count_)] = {path,     marker,  level_,   0,
                                                tagLine_, tagPos_, tagLine_, tagPos_};
  }

  NodeEntry& Innermost() {
    const std::int32_t k = ReadDecimal(GenLib::GetPiece(open_, kDot, level_));
    if (k < 0 || k >= static_cast<std::int32_t>(nodes_.size())) throw Error(ErrorKind::Index);
    return nodes_[static_cast<std::size_t>(k)];
  }

  // count_ is the newest node so far, so nLastNode covers all descendants: node 1 with children 2
  // to 61 gets 61, a childless node its own number. The piece is removed before level_ drops,
  // because level_ says which piece it is.
  void PopNode(std::int32_t j, std::int32_t i) {
    NodeEntry& node = Innermost();
    node.nEndLine = j;
    node.nEndPos = i;
    node.nLastNode = count_;
    open_ = GenLib::RemovePiece(open_, kDot, level_);
    level_ = Plus(level_, -1);
  }

  void MarkNodeEnd(std::int32_t j, std::int32_t i) {
    NodeEntry& node = Innermost();
    node.nEndLine = j;
    node.nEndPos = i;
  }

  std::vector<NodeEntry>& nodes_;
  std::int32_t& count_;
  State state_ = State::Text;
  std::vector<String> pathAt_;  // the path of the node open at each depth from 1
  String open_;
  std::int16_t level_ = 0;
  // The "/" is left out of it, but an instruction's "?" is kept, as in "?xml".
  String name_;
  String opener_;
  std::int32_t after_ = kNoChar;
  std::int32_t previous_ = kNoChar;     // the last character that is not a space
  std::int32_t significant_ = kNoChar;  // the last character that is not white space
  std::int32_t last_ = kNoChar;         // the last two characters
  std::int32_t beforeLast_ = kNoChar;
  String recent_;  // the last three characters
  char16_t quote_ = 0;
  bool inSubset_ = false;
  bool inSubsetComment_ = false;
  bool inSubsetInstruction_ = false;
  std::int32_t tagLine_ = 0;
  std::int32_t tagPos_ = 0;
};

}  // namespace

void ReferenceModel::AddInput(std::u16string_view cData) {
  // Slot 0 is a filler that makes line numbers start at 1.
  if (lines_.empty()) lines_.emplace_back();
  lines_.emplace_back(cData);
}

// Keeps slot 0, so InputCount gives 0 here, but -1 before the first AddInput. The node table is
// left as it was.
void ReferenceModel::ClearInput() { lines_.assign(1, String()); }

void ReferenceModel::Parse() {
  const std::int32_t count = InputCount() < 0 ? 0 : InputCount();
  nodes_.assign(static_cast<std::size_t>(count) + 1, NodeEntry{});
  nodeCount_ = 0;
  // One Scan serves all lines, so a tag, comment or value may run over several of them.
  Scan scan(nodes_, nodeCount_);
  for (std::int32_t j = 1; j <= count; ++j) {
    const String& line = lines_[static_cast<std::size_t>(j)];
    for (std::int32_t i = 1; i <= static_cast<std::int32_t>(line.size()); ++i)
      scan.Character(line[static_cast<std::size_t>(i) - 1], line, j, i);
    scan.LineEnd();
  }
}

// Accepts slot 0 and slots past nodeCount_, up to the table's size.
const NodeEntry& ReferenceModel::NodeSlot(std::int32_t i) const {
  if (i < 0 || i >= static_cast<std::int32_t>(nodes_.size())) throw Error(ErrorKind::Index);
  return nodes_[static_cast<std::size_t>(i)];
}

void ReferenceModel::GetAttributes(std::int32_t nNode) {
  const NodeEntry node = NodeSlot(nNode);
  attributes_.clear();
  char state = '0';
  String name;
  String value;
  bool afterCr = false;
  // One character of the tag; a line end comes as kNoChar.
  const auto read = [&](std::int32_t c) {
    const bool white = c == kSpace || c == u'\t' || c == u'\r' || c == u'\n' || c == kNoChar;
    switch (state) {
      case '0':
        if (white) {
          name.clear();
          state = '3';
        } else if (c == u'>') {
          return false;
        }
        break;
      case '3':
        if (white) {
        } else if (c == u'>') {
          return false;
        } else if (c == u'=') {
          Narrow16(static_cast<std::int32_t>(attributes_.size()) + 1);
          attributes_.push_back({name, String()});
          value.clear();
          state = '4';
        } else {
          name += static_cast<char16_t>(c);
        }
        break;
      case '4':
        if (c == u'"') state = '5';
        if (c == u'\'') state = '6';
        afterCr = false;
        break;
      case '5':
      case '6':
        if (c == (state == '5' ? u'"' : u'\'')) {
          attributes_.back().value = Decode(value);
          state = '0';
        } else if (white) {
          // CR LF, and a CR at the end of a line, are one line end.
          if (!(afterCr && (c == u'\n' || c == kNoChar))) value += kSpace;
        } else {
          value += static_cast<char16_t>(c);
        }
        afterCr = c == u'\r';
        break;
    }
    return true;
  };
  for (std::int64_t l = node.nBegLine; l <= node.nEndLine; ++l) {
    if (l < 0 || l >= static_cast<std::int64_t>(lines_.size())) throw Error(ErrorKind::Index);
    if (l > node.nBegLine && !read(kNoChar)) return;
    const String& line = lines_[static_cast<std::size_t>(l)];
    const std::int64_t from = l == node.nBegLine ? std::int64_t{node.nBegPos} + 1 : 1;
    const std::int64_t to =
        l == node.nEndLine ? node.nEndPos : static_cast<std::int64_t>(line.size());
    for (std::int64_t p = from; p <= to; ++p) {
      if (p < 1 || p > static_cast<std::int64_t>(line.size())) continue;  // no character there
      if (!read(line[static_cast<std::size_t>(p) - 1])) return;
    }
  }
}

// Returns the number of the nCount-th match, or 0 when there are too few. A begin or end of 0 or
// less means the first node or nodeCount_; a larger end is not clamped and throws once it leaves
// the table.
std::int32_t ReferenceModel::GetNodePointer(std::int32_t nBegNode, std::int32_t nEndNode,
                                            std::int16_t nCount, std::u16string_view cElement,
                                            std::u16string_view cAttribute, const Variant& cValue) {
  const String wanted = OptionalText(cValue);
  const std::int32_t first = nBegNode <= 0 ? 1 : nBegNode;
  const std::int32_t last = nEndNode <= 0 ? nodeCount_ : nEndNode;
  std::int16_t remaining = nCount;
  attributes_.clear();
  // "*R" matches any path ending in R, such as "JMF.R" or "JMF.Q.R"; "*" alone matches every path.
  // Without the star the whole path must be equal.
  const bool suffix = !cElement.empty() && cElement.front() == u'*';
  const String compared(suffix ? cElement.substr(1) : cElement);
  if (compared.size() > 32767) throw Error(ErrorKind::Overflow);
  for (std::int64_t i = first; i <= last; ++i) {
    const String& path = NodeSlot(static_cast<std::int32_t>(i)).cPath;
    if (suffix ? !path.ends_with(compared) : path != compared) continue;
    // Loaded for each node whose path fits, even if its attributes then rule it out, so a search
    // that returns 0 leaves the last such node's attributes behind.
    GetAttributes(static_cast<std::int32_t>(i));
    if (!cAttribute.empty()) {
      const Attribute* found = nullptr;
      // The first attribute that fits decides: with ID="R1" ID="other" a search for "other" does
      // not match this node.
      for (const Attribute& a : attributes_) {
        if (AttributeMatches(a.name, cAttribute)) {
          found = &a;
          break;
        }
      }
      if (found == nullptr) continue;
      // An empty wanted value, like a missing one, accepts any value.
      if (!wanted.empty() && found->value != wanted) continue;
    }
    remaining = Plus(remaining, -1);
    // A count of 0 or -4 therefore stops at the first match, as 1 does.
    if (remaining <= 0) return static_cast<std::int32_t>(i);
  }
  return 0;
}

String ReferenceModel::NodeValue(std::int32_t nBegNode, std::int32_t nEndNode, std::int16_t nCount,
                                 std::u16string_view cElement, std::u16string_view cAttribute,
                                 const Variant& vDefault) {
  const String fallback = OptionalText(vDefault);
  if (GetNodePointer(nBegNode, nEndNode, nCount, cElement, cAttribute, Variant::Missing()) <= 0)
    return fallback;
  // Reads the table GetNodePointer just filled for the found node. An attribute that is present
  // but empty returns empty text, not the default; an empty cAttribute finds the node but normally
  // ends in the default.
  for (const Attribute& a : attributes_) {
    if (AttributeMatches(a.name, cAttribute)) return a.value;
  }
  return fallback;
}

String ReferenceModel::AttributeNames(std::int32_t nBegNode, std::int32_t nEndNode,
                                      std::int16_t nCount, std::u16string_view cElement,
                                      std::u16string_view cAttribute) {
  String names;
  if (GetNodePointer(nBegNode, nEndNode, nCount, cElement, cAttribute, Variant::Missing()) > 0) {
    // Names keep the order of the tag and repeats are kept, giving for example "Type|ID|ID".
    for (const Attribute& a : attributes_) names += (names.empty() ? u"" : u"|") + a.name;
  }
  return names;
}

void ReferenceModel::GetNodeBegEnd(std::int32_t nCurrPtr, std::int32_t& nNodeBeg,
                                   std::int32_t& nNodeEnd) const {
  // Set before the slot check, so it has changed even when NodeSlot throws.
  nNodeBeg = nCurrPtr;
  nNodeEnd = NodeSlot(nCurrPtr).nLastNode;
}

}  // namespace pelm::testing
