#include "parse/parser.hpp"

#include "genlib/checked.hpp"
#include "genlib/simd/kernels.hpp"
#include "parse/element_text.hpp"
#include "parse/short_name_paths.hpp"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <vector>

namespace pelm::detail {
namespace {

constexpr std::int32_t kNoChar = -1;
constexpr std::u16string_view kCommentPiece = u"*CMT*";
constexpr ShortName kCommentName = MakeShortName(kCommentPiece);

// An overflow at (j, pos) of the input.
[[noreturn, gnu::noinline, gnu::cold]] void FailAt(std::int32_t j, std::int32_t pos,
                                                   const char* what) {
  Error error(ErrorKind::Overflow, what);
  error.AtInput(j, pos);
  throw error;
}

constexpr bool IsWhite(std::int32_t c) {
  // one bit of a word for each of the four, so that the test does not branch
  constexpr std::uint64_t kWhite = 1ull << u' ' | 1ull << u'\t' | 1ull << u'\r' | 1ull << u'\n';
  return static_cast<std::uint32_t>(c) <= u' ' && (kWhite >> c & 1) != 0;
}

// The last character in [first, last) that is not a space, or `otherwise`.
template <class Ch>
std::int32_t LastNotSpace(const Ch* first, const Ch* last, std::int32_t otherwise) {
  while (last != first) {
    if (*--last != u' ') return *last;
  }
  return otherwise;
}

// The last character in [first, last) that is not white space, or `otherwise`.
template <class Ch>
std::int32_t LastNotWhite(const Ch* first, const Ch* last, std::int32_t otherwise) {
  while (last != first) {
    if (!IsWhite(*--last)) return *last;
  }
  return otherwise;
}

// The name that begins at `chars`, up to the first character that may end it: a space, ">", "/",
// or a control character, or one that does not fit 8 bits, which leaves the name to the
// scanner's general path. False when the name is empty or no such character lies within 16.
template <class Ch>
inline bool ReadShortName(const Ch* chars, ShortName& name) {
  simd::ShortBytes bytes;
  if (!simd::ReadShortBytes(chars, bytes)) return false;
  name.low = bytes.low;
  name.high = bytes.high;
  name.size = bytes.size;
  return true;
}

// The tag scanner. Its state and items carry over from line to line. The end of a line ends an
// element name, and is a character among the recent ones, so that no "-->", "]]>" or "?>" runs
// over it; elsewhere it is no character.
//
// The rules are the transitions On...(), which Step() applies one character at a time. The fast
// paths only skip ahead to the character where a transition applies: runs of text, a name read
// whole, the values and attributes of a start tag, the inside of a comment.
class Scanner {
 public:
  // With `text`, the scanner also tells it the character data it passes over.
  explicit Scanner(NodeTable& nodes, ElementText* text = nullptr)
      : nodes_(nodes), shortNames_(nodes.Paths()), text_(text) {}

  // Out of line, so that the loop over the lines keeps its counters in registers.
  template <class Ch>
  [[gnu::noinline]] void ScanLine(const Ch* s, std::size_t n, std::int32_t j);

  // Where the last tag began.
  std::int32_t TagLine() const { return tagLine_; }
  std::int32_t TagPosition() const { return tagPos_; }

  void LineEnd() {
    if (state_ == State::Name) OnNameEnd(std::u16string_view(name_));
    recent_ = recent_ << 16 | u'\n';
  }

  // What a line end is to the element text: character data, CDATA, or nothing.
  void TellLineEnd() {
    if (state_ == State::Text || state_ == State::CData)
      text_->LineEnd(level_, state_ == State::CData);
  }

 private:
  enum class State : std::uint8_t {
    Text,         // between tags
    Name,         // after "<", reading the name
    Tag,          // in a start tag after its name
    Quoted,       // in a quoted attribute value
    Instruction,  // in a "<?" tag after its target
    MarkupOpen,   // after "<!", telling a comment and a CDATA section from a declaration
    Comment,      // in "<!--", up to "-->"
    CData,        // in "<![CDATA[", up to "]]>"
    Declaration,  // in any other "<!" tag
  };

  static std::int32_t Position(std::size_t i) { return static_cast<std::int32_t>(i + 1); }
  static constexpr std::uint64_t Chars(char16_t a, char16_t b) {
    return std::uint64_t{a} << 16 | b;
  }
  static constexpr std::uint64_t Chars(char16_t a, char16_t b, char16_t c) {
    return std::uint64_t{a} << 32 | Chars(b, c);
  }

  // --- The rules ---

  // "<" between tags, at (j, pos); `next` is the character after it on the line.
  [[gnu::always_inline]] void OnLessThan(std::int32_t j, std::int32_t pos, std::int32_t next) {
    tagLine_ = j;
    tagPos_ = pos;
    if (next == u'!') [[unlikely]] {
      RecordComment();
    } else {
      afterLt_ = next;
      state_ = State::Name;
    }
  }

  [[gnu::noinline]] void RecordComment() {
    RecordNode(ShortNameAt<char16_t>{kCommentName, kCommentPiece.data()}, Marker::None);
    opened_ = 0;
    state_ = State::MarkupOpen;
  }

  // White space, or the end of the line, while the name is read.
  template <class Name>
  void OnNameEnd(const Name& name) {
    if (NameSize(name) == 0 || afterLt_ == u'/') return;
    RecordNode(name, Marker::Attributes);
    if constexpr (std::is_same_v<Name, std::u16string_view>) name_.clear();
    state_ = afterLt_ == u'?' ? State::Instruction : State::Tag;
  }

  // A ">" while the name is read; in a "<?" tag only a "?>" ends it.
  template <class Name>
  void OnNameGreater(const Name& name, std::int32_t j, std::int32_t pos) {
    if (afterLt_ == u'?') {
      if ((recent_ & 0xFFFF) != u'?') return;
    } else if (prev_ == u'/') {
      if (NameSize(name) != 0 && afterLt_ != u'/') {
        // a name directly followed by "/>" is an element that closes at once
        RecordNode(name, Marker::Closed);
        PopNode(j, pos);
      } else {
        MarkNodeEnd(j, pos);
      }
    } else if (afterLt_ == u'/') {
      PopNode(j, pos);
    } else if (NameSize(name) != 0) {
      RecordNode(name, Marker::Closed);
    }
    if constexpr (std::is_same_v<Name, std::u16string_view>) name_.clear();
    afterLt_ = kNoChar;
    state_ = State::Text;
  }

  // A ">" in a start tag after its name, outside values.
  void OnStartTagGreater(std::int32_t j, std::int32_t pos) {
    if (prev_ == u'/') PopNode(j, pos);
    state_ = State::Text;
  }

  // A quote in a start tag: after "=" and optional white space it opens a value.
  void OnQuote(std::int32_t c) {
    if (significant_ != u'=') return;
    quote_ = c;
    state_ = State::Quoted;
  }

  // A ">" in a comment or CDATA section, after the characters `before` (the last in the low
  // bits): "-->" and "]]>" end them.
  void OnSectionGreater(std::uint64_t before, std::int32_t j, std::int32_t pos) {
    const char16_t closer = state_ == State::Comment ? u'-' : u']';
    if ((before & 0xFFFFFFFF) == Chars(closer, closer)) OnMarkupEnd(j, pos);
  }

  // Characters between tags, all of them text, and whether a tag follows them on the line.
  template <class Ch>
  void OnText(const Ch* s, std::size_t n, bool tag) {
    text_->Characters(s, n, level_);
    if (tag) text_->Markup(level_);
  }

  // Characters of a CDATA section, up to and with its "]]>".
  template <class Ch>
  void OnCData(const Ch* s, std::size_t n) {
    if (state_ == State::CData && text_ != nullptr) [[unlikely]]
      text_->CData(s, n, level_);
  }

  // The end of a comment, CDATA section, declaration or instruction.
  void OnMarkupEnd(std::int32_t j, std::int32_t pos) {
    if (state_ == State::CData && text_ != nullptr) [[unlikely]]
      text_->CDataEnd(level_);
    PopNode(j, pos);
    state_ = State::Text;
  }

  // A character after "<!": "<!--" opens a comment, "<![CDATA[" a CDATA section, and anything
  // else a declaration, whose internal subset is open if it began with "<![".
  // True when the characters so far, this one included, may not end the section.
  bool OnMarkupOpener(std::int32_t c, std::int32_t j, std::int32_t pos) {
    static constexpr std::u16string_view kComment = u"!--";
    static constexpr std::u16string_view kCData = u"![CDATA[";
    const std::size_t k = opened_;
    const bool cdata = k >= 2 && recentOpener_ == u'[';
    const std::u16string_view opener = cdata ? kCData : kComment;
    if (k == 0 || (k == 1 && (c == u'-' || c == u'[')) || (k >= 2 && c == opener[k])) {
      if (k == 1) recentOpener_ = static_cast<char16_t>(c);
      opened_ = static_cast<std::uint8_t>(k + 1);
      if (k + 1 == opener.size() && k >= 2) {
        state_ = cdata ? State::CData : State::Comment;
        return true;  // the opener does not close
      }
      return false;
    }
    state_ = State::Declaration;
    quote_ = 0;
    inSubset_ = cdata;
    inSubsetComment_ = false;
    inSubsetInstruction_ = false;
    return OnDeclarationChar(c, j, pos);
  }

  // A declaration ends at the first ">" outside quotes and outside its internal subset; a
  // comment or an instruction inside the subset may hold either.
  // True as OnMarkupOpener.
  bool OnDeclarationChar(std::int32_t c, std::int32_t j, std::int32_t pos) {
    if (inSubsetComment_) {
      if (c == u'>' && (recent_ & 0xFFFFFFFF) == Chars(u'-', u'-')) inSubsetComment_ = false;
    } else if (inSubsetInstruction_) {
      if (c == u'>' && (recent_ & 0xFFFF) == u'?') inSubsetInstruction_ = false;
    } else if (quote_ != 0) {
      if (c == quote_) quote_ = 0;
    } else if (c == u'"' || c == u'\'') {
      quote_ = c;
    } else if (inSubset_) {
      if (c == u']') {
        inSubset_ = false;
      } else if (c == u'-' && (recent_ & 0xFFFFFFFFFFFF) == Chars(u'<', u'!', u'-')) {
        inSubsetComment_ = true;
        return true;
      } else if (c == u'?' && (recent_ & 0xFFFF) == u'<') {
        inSubsetInstruction_ = true;
      }
    } else if (c == u'[') {
      inSubset_ = true;
    } else if (c == u'>') {
      OnMarkupEnd(j, pos);
    }
    return false;
  }

  // One character through the rules, in any state but Text.
  void Step(std::int32_t c, std::int32_t j, std::int32_t pos) {
    switch (state_) {
      case State::Text:
        break;
      case State::Name:
        if (IsWhite(c)) {
          OnNameEnd(std::u16string_view(name_));
        } else if (c == u'>') {
          OnNameGreater(std::u16string_view(name_), j, pos);
        } else if (c != u'/') {
          name_.push_back(static_cast<char16_t>(c));
        }
        break;
      case State::Tag:
        if (c == u'>') {
          OnStartTagGreater(j, pos);
        } else if (c == u'"' || c == u'\'') {
          OnQuote(c);
        }
        break;
      case State::Quoted:
        if (c == quote_) state_ = State::Tag;
        break;
      case State::Instruction:
        if (c == u'>' && (recent_ & 0xFFFF) == u'?') OnMarkupEnd(j, pos);
        break;
      case State::MarkupOpen:
      case State::Declaration:
        if (state_ == State::MarkupOpen ? OnMarkupOpener(c, j, pos)
                                        : OnDeclarationChar(c, j, pos)) {
          recent_ = 0;
          return;
        }
        break;
      case State::Comment:
      case State::CData:
        if (c == u'>') OnSectionGreater(recent_, j, pos);
        break;
    }
    Remember(c);
  }

  void Remember(std::int32_t c) {
    if (c != u' ') prev_ = c;
    if (!IsWhite(c)) significant_ = c;
    recent_ = recent_ << 16 | static_cast<std::uint16_t>(c);
  }

  // --- The node operations ---

  // A short name and where its characters stand in the line.
  template <class Ch>
  struct ShortNameAt {
    ShortName name;
    const Ch* chars;
  };

  static std::size_t NameSize(std::u16string_view name) { return name.size(); }
  template <class Ch>
  static std::size_t NameSize(const ShortNameAt<Ch>& name) {
    return name.name.size;
  }

  // A node at the next depth, its path that of the node enclosing it and its whole name; at
  // depth 0 and below no node encloses it and the path is empty.
  template <class Extend>
  [[gnu::always_inline]] void RecordNodeWith(Marker marker, Extend&& extend) {
    if (level_ == std::numeric_limits<std::int16_t>::max()) [[unlikely]]
      FailAt(tagLine_, tagPos_, "more than 32767 open nodes");
    const auto level = static_cast<std::int16_t>(level_ + 1);
    level_ = level;
    if (level < 1) [[unlikely]] {
      Push(PathTable::kEmpty, level, marker);
      return;
    }
    const auto depth = static_cast<std::size_t>(level);
    const PathId path = extend(depth == 1 ? PathTable::kNone : open_[depth - 1]->cPath);
    NodeRecord& node = Push(path, level, marker);
    if (depth >= openSize_) [[unlikely]] {
      open_.resize(depth * 2);
      openSize_ = open_.size();
    }
    open_[depth] = &node;
  }

  // A failure of the node table is placed by Parse at the tag.
  NodeRecord& Push(PathId path, std::int16_t level, Marker marker) {
    return nodes_.PushNode(path, level, marker, tagLine_, tagPos_);
  }

  void RecordNode(std::u16string_view name, Marker marker) {
    RecordNodeWith(marker, [&](PathId parent) { return nodes_.Paths().Extend(parent, name); });
  }
  template <class Ch>
  [[gnu::always_inline]] void RecordNode(const ShortNameAt<Ch>& name, Marker marker) {
    RecordNodeWith(
        marker, [&](PathId parent) { return shortNames_.Extend(parent, name.name, name.chars); });
  }

  // The node open at the depth, or slot 0 when none is.
  NodeRecord& Innermost() {
    return level_ >= 1 ? *open_[static_cast<std::size_t>(level_)] : nodes_.Root();
  }

  // Closes the innermost open node at (j, pos), or writes slot 0 when none is open.
  void PopNode(std::int32_t j, std::int32_t pos) {
    nodes_.CloseNode(Innermost(), j, pos);
    if (level_ == std::numeric_limits<std::int16_t>::min()) [[unlikely]]
      FailAt(j, pos, "depth below -32768");
    --level_;
  }

  void MarkNodeEnd(std::int32_t j, std::int32_t pos) {
    NodeRecord& node = Innermost();
    node.nEndLine = j;
    node.nEndPos = pos;
  }

  // --- The paths ---

  // The tag whose "<" is at i, left to the general path from the character after it.
  std::size_t ToGeneralPath(std::size_t i) {
    Remember(u'<');
    return i + 1;
  }

  // The tag whose "<" is at i; the position up to which it was taken.
  template <class Ch>
  std::size_t TakeTag(const Ch* s, std::size_t n, std::size_t i, std::int32_t j);

  // From position i in a state other than Text, until the state is Text again or the line ends;
  // the position reached.
  template <class Ch>
  std::size_t Resume(const Ch* s, std::size_t n, std::size_t i, std::int32_t j);

  // A name that lies within the line, read whole up to the white space or ">" after it; i when
  // it is of another kind.
  template <class Ch>
  std::size_t TakeWholeName(const Ch* s, std::size_t n, std::size_t i, std::int32_t j);

  // In a start tag from position i to the ">" that ends it or the line's end, the position
  // reached. The ">" is searched from `search` on, which may lie before i where no ">" can
  // stand, so that the search need not wait for i.
  template <class Ch>
  std::size_t SkipTagBody(const Ch* s, std::size_t n, std::size_t i, std::int32_t j,
                          std::size_t search);
  // The state where a skip ended: in a '"' value or not.
  void EndSkip(std::uint64_t inValue) {
    if (inValue != 0) {
      state_ = State::Quoted;
      quote_ = u'"';
    } else {
      state_ = State::Tag;
    }
  }
  // The same for any tag: its quotes paired a block at a time.
  template <class Ch>
  [[gnu::noinline]] std::size_t PairTagQuotes(const Ch* s, std::size_t n, std::size_t i,
                                              std::int32_t j, std::size_t search);
  // The same through the general path, for the tags whose quotes are not plain.
  template <class Ch>
  [[gnu::noinline]] std::size_t StepThroughTag(const Ch* s, std::size_t n, std::size_t i,
                                               std::int32_t j);

  // In a comment or CDATA section from position i, from one ">" to the next up to its end or the
  // line's end; the position reached.
  template <class Ch>
  std::size_t SkipMarkupBody(const Ch* s, std::size_t n, std::size_t i, std::int32_t j);

  NodeTable& nodes_;
  ShortNamePaths shortNames_;
  // The depth and the node open at each depth from 1.
  std::int16_t level_ = 0;
  std::vector<NodeRecord*> open_ = std::vector<NodeRecord*>(64);
  std::size_t openSize_ = open_.size();  // kept apart so that a push tests one word
  State state_ = State::Text;
  String name_;
  std::int32_t afterLt_ = kNoChar;      // the character after the "<" on its line
  std::int32_t prev_ = kNoChar;         // the last character that is not a space
  std::int32_t significant_ = kNoChar;  // the last character that is not white space
  // The last four characters, a line end as an LF, the last in the low bits; read only within
  // the tags that need them, and kept from their "<" on.
  std::uint64_t recent_ = 0;
  std::int32_t quote_ = 0;     // the quote that ends the value or declaration literal
  std::uint8_t opened_ = 0;    // characters of "!--" or "![CDATA[" met
  char16_t recentOpener_ = 0;  // "-" or "[", the opener's second character
  bool inSubset_ = false;
  bool inSubsetComment_ = false;
  bool inSubsetInstruction_ = false;
  std::int32_t tagLine_ = 0;
  std::int32_t tagPos_ = 0;
  ElementText* text_;
};

template <class Ch>
void Scanner::ScanLine(const Ch* s, std::size_t n, std::int32_t j) {
  std::size_t i = 0;
  if (state_ != State::Text) i = Resume(s, n, i, j);
  // From a line's second tag on, more are likely to follow: the next "<" is looked for from the
  // tag's own, so that the search need not wait for the end of the tag. It is the next tag's
  // unless the tag reaches past it.
  bool ahead = false;
  while (i < n) {
    const Ch* lt = simd::FindInLine(s + i, n - i, static_cast<Ch>(u'<'));
    for (;;) {
      if (text_ != nullptr) [[unlikely]] {
        const Ch* end = lt == nullptr ? s + n : lt;
        OnText(s + i, static_cast<std::size_t>(end - (s + i)), lt != nullptr);
      }
      if (lt == nullptr) return;
      const auto at = static_cast<std::size_t>(lt - s);
      const Ch* next =
          ahead ? simd::FindInLine(lt + 1, n - at - 1, static_cast<Ch>(u'<')) : nullptr;
      i = TakeTag(s, n, at, j);
      if (state_ != State::Text) i = Resume(s, n, i, j);
      if (i >= n) return;
      if (!ahead || (next != nullptr && next < s + i)) break;
      lt = next;
    }
    ahead = true;
  }
}

template <class Ch>
std::size_t Scanner::TakeTag(const Ch* s, std::size_t n, std::size_t i, std::int32_t j) {
  const std::int32_t next = i + 1 < n ? static_cast<std::int32_t>(s[i + 1]) : kNoChar;
  OnLessThan(j, Position(i), next);
  if (next == u'!') {
    if (i + 3 < n && s[i + 2] == u'-' && s[i + 3] == u'-') {
      opened_ = 3;
      recentOpener_ = u'-';
      state_ = State::Comment;
      recent_ = 0;
      return SkipMarkupBody(s, n, i + 4, j);
    }
    return ToGeneralPath(i);
  }
  if (next == u'/') {
    // An end tag: nothing but its ">" counts.
    const Ch* gt = simd::FindInLine(s + i + 2, n - i - 2, static_cast<Ch>(u'>'));
    if (gt == nullptr) return ToGeneralPath(i);
    prev_ = LastNotSpace(s + i + 1, gt, u'<');
    const auto at = static_cast<std::size_t>(gt - s);
    OnNameGreater(std::u16string_view(), j, Position(at));
    return at + 1;
  }
  ShortNameAt<Ch> name{{}, s + i + 1};
  if (next == u'?' || !ReadShortName(s + i + 1, name.name)) return ToGeneralPath(i);
  const std::size_t end = i + 1 + name.name.size;
  if (end >= n) return ToGeneralPath(i);
  const std::int32_t stop = s[end];
  if (stop != u'>' && !IsWhite(stop)) return ToGeneralPath(i);
  prev_ = significant_ = s[end - 1];
  if (stop == u'>') {
    OnNameGreater(name, j, Position(end));
    return end + 1;
  }
  // The white space after the name is not remembered: in a start tag's body only a "/" before
  // its ">" is looked back for, and nothing there looks further back than the body.
  OnNameEnd(name);
  return SkipTagBody(s, n, end + 1, j, i + 1);
}

template <class Ch>
std::size_t Scanner::Resume(const Ch* s, std::size_t n, std::size_t i, std::int32_t j) {
  while (i < n) {
    switch (state_) {
      case State::Text:
        return i;
      case State::Tag:
      case State::Quoted: {
        i = SkipTagBody(s, n, i, j, i);
        continue;
      }
      case State::Comment:
      case State::CData:
        i = SkipMarkupBody(s, n, i, j);
        continue;
      case State::Name:
        if (name_.empty() && afterLt_ != u'/' && afterLt_ != u'?') {
          const std::size_t reached = TakeWholeName(s, n, i, j);
          if (reached != i) {
            i = reached;
            continue;
          }
        }
        break;
      default:
        break;
    }
    Step(s[i], j, Position(i));
    ++i;
  }
  return i;
}

template <class Ch>
std::size_t Scanner::TakeWholeName(const Ch* s, std::size_t n, std::size_t i, std::int32_t j) {
  constexpr std::size_t kLongest = 64;
  char16_t buffer[kLongest];
  const std::size_t limit = std::min(n, i + kLongest);
  std::size_t end = i;
  for (; end < limit; ++end) {
    const Ch c = s[end];
    if (IsWhite(c) || c == u'>' || c == u'/') break;
    buffer[end - i] = c;
  }
  if (end == i || end == limit || s[end] == u'/') return i;
  const std::u16string_view name(buffer, end - i);
  prev_ = significant_ = s[end - 1];
  recent_ = recent_ << 16 | static_cast<std::uint16_t>(s[end - 1]);
  if (s[end] == u'>') {
    OnNameGreater(name, j, Position(end));
    return end + 1;
  }
  OnNameEnd(name);
  Remember(s[end]);
  return end + 1;
}

template <class Ch>
[[gnu::always_inline]] inline std::size_t Scanner::SkipTagBody(const Ch* s, std::size_t n,
                                                               std::size_t i, std::int32_t j,
                                                               std::size_t search) {
  if (state_ == State::Tag) {
    // Most tags are read by looking back from their first ">", or from the line's end: when no
    // "'" comes before it, the last '"' before it cannot open a value unless it follows "=", so
    // it closes one or is a character, and the ">" ends the tag.
    const Ch* stop = simd::FindEitherInLine(s + search, n - search, static_cast<Ch>(u'>'),
                                            static_cast<Ch>(u'\''));
    if (stop != nullptr && *stop == u'>') {
      // Most often a value's closing quote stands right before the ">", "/>" or " />": a '"'
      // that does not follow "=" or white space opens no value, so it is the last '"' asked for
      // below. Only the body is looked at, which a tag carried over from the line before may
      // leave empty.
      const Ch* body = s + i;
      const Ch* last = stop;
      if (last > body && last[-1] == u'/') {
        --last;
        if (last > body && last[-1] == u' ') --last;
      }
      if (last - body >= 2 && last[-1] == u'"' && last[-2] != u'=' && !IsWhite(last[-2])) {
        prev_ = stop[-1];
        const auto at = static_cast<std::size_t>(stop - s);
        OnStartTagGreater(j, Position(at));
        return at + 1;
      }
    }
    if (stop == nullptr || *stop == u'>') {
      const Ch* end = stop != nullptr ? stop : s + n;
      const Ch* quote = simd::FindLastUnit<u'"'>(s + i, end);
      if (quote == nullptr || LastNotWhite(s + i, quote, significant_) != u'=') {
        prev_ = LastNotSpace(s + i, end, prev_);
        if (stop == nullptr) {
          // the line ends in the tag, outside values
          significant_ = LastNotWhite(s + i, end, significant_);
          return n;
        }
        const auto at = static_cast<std::size_t>(stop - s);
        OnStartTagGreater(j, Position(at));
        return at + 1;
      }
    }
  }
  return PairTagQuotes(s, n, i, j, search);
}

template <class Ch>
std::size_t Scanner::PairTagQuotes(const Ch* s, std::size_t n, std::size_t i, std::int32_t j,
                                   std::size_t search) {
  // Plain values: a '"' right after "=" opens one and the next '"', not right after "=", closes
  // it. With Q those quotes of a block and R the others, the quotes are plain while they run Q,
  // R, Q, R; then R - Q (less one when a value is open at the block's start) sets the bits from
  // each opening quote up to its closing one. The first ">" or "'" outside values ends the skip,
  // and so does the first quote that is not plain, where the general path goes on.
  if (state_ == State::Quoted && quote_ != u'"') return StepThroughTag(s, n, i, j);
  constexpr std::size_t kBlock = simd::TagMarks::kSize<Ch>;
  std::uint64_t open = state_ == State::Quoted ? 1 : 0;
  std::uint64_t equalsBefore = 0;
  for (std::size_t at = search;; at += kBlock) {
    const simd::TagMarks block = simd::MarkTagBlock(s + at);
    // The characters before i, where the search may begin, are the name's: should they hold
    // what a tag's body is read by, the general path reads the body.
    if (at == search && ((block.quotes | block.equals | block.stops) &
                         ~(~std::uint64_t{0} << (i - search))) != 0) [[unlikely]] {
      return StepThroughTag(s, n, i, j);
    }
    const std::uint64_t quotes = block.quotes;
    const std::uint64_t opening = quotes & (block.equals << 1 | equalsBefore);
    const std::uint64_t closing = quotes ^ opening;
    const std::uint64_t values = closing - opening - open;
    const std::uint64_t notPlain = (opening & ~values) | (closing & values);
    const std::size_t left = n - at;
    // Most blocks hold neither "'" nor ">": the test of that alone is the one that waits least.
    if (block.stops == 0 && left > kBlock && notPlain == 0) [[likely]] {
      open = closing < opening + open ? 1 : 0;
      equalsBefore = block.equals >> (kBlock - 1) & 1;
      continue;
    }
    const std::uint64_t events = (block.stops & ~values) | notPlain;
    if (events != 0) {
      const auto k = static_cast<std::size_t>(__builtin_ctzll(events));
      if (k < left) {
        const std::size_t stop = at + k;
        prev_ = LastNotSpace(s + i, s + stop, prev_);
        if (s[stop] == u'>' && (notPlain >> k & 1) == 0) {
          OnStartTagGreater(j, Position(stop));
          return stop + 1;
        }
        significant_ = LastNotWhite(s + i, s + stop, significant_);
        // the state before the stop, which a quote that is not plain may change
        EndSkip(k == 0 ? open : values >> (k - 1) & 1);
        return StepThroughTag(s, n, stop, j);
      }
    }
    if (left <= kBlock) {
      prev_ = LastNotSpace(s + i, s + n, prev_);
      significant_ = LastNotWhite(s + i, s + n, significant_);
      EndSkip(values >> (left - 1) & 1);
      return n;
    }
    // A borrow out of the subtraction leaves a value open.
    open = closing < opening + open ? 1 : 0;
    equalsBefore = block.equals >> (kBlock - 1) & 1;
  }
}

template <class Ch>
std::size_t Scanner::StepThroughTag(const Ch* s, std::size_t n, std::size_t i, std::int32_t j) {
  for (; i < n && (state_ == State::Tag || state_ == State::Quoted); ++i)
    Step(s[i], j, Position(i));
  return i;
}

template <class Ch>
std::size_t Scanner::SkipMarkupBody(const Ch* s, std::size_t n, std::size_t i, std::int32_t j) {
  std::size_t from = i;
  while (from < n) {
    const Ch* gt = simd::FindInLine(s + from, n - from, static_cast<Ch>(u'>'));
    if (gt == nullptr) break;
    const auto at = static_cast<std::size_t>(gt - s);
    OnCData(s + from, at + 1 - from);
    // The two characters before the ">", from this line or carried from the last.
    std::uint64_t before = recent_;
    for (std::size_t k = at >= i + 2 ? at - 2 : i; k < at; ++k)
      before = before << 16 | static_cast<std::uint16_t>(s[k]);
    OnSectionGreater(before, j, Position(at));
    if (state_ == State::Text) return at + 1;
    from = at + 1;
  }
  OnCData(s + from, n - from);
  for (std::size_t k = n >= i + 4 ? n - 4 : i; k < n; ++k) Remember(s[k]);
  return n;
}

}  // namespace

void Parse(const InputLines& lines, NodeTable& nodes) {
  constexpr std::size_t kLongestLine = std::numeric_limits<std::int32_t>::max();
  const std::int32_t count = lines.Count();
  nodes.Reset(count);
  Scanner scanner(nodes);
  struct ReleaseSpare {
    NodeTable& nodes;
    ~ReleaseSpare() { nodes.ReleaseSpare(); }
  } release{nodes};
  const auto scanLines = [&] {
    lines.ForEachLine([&](const LineText& line, std::int32_t j) {
      const auto scan = [&](std::size_t size) {
        if (line.wide) {
          scanner.ScanLine(line.Wide(), size, j);
        } else {
          scanner.ScanLine(line.Narrow(), size, j);
        }
      };
      if (line.size < kLongestLine) [[likely]] {
        scan(line.size);
        scanner.LineEnd();
        return;
      }
      scan(kLongestLine);
      // The position counter cannot step past the last character of such a line.
      FailAt(j, std::numeric_limits<std::int32_t>::max(), "input line too long");
    });
  };
  try {
    scanLines();
  } catch (Error& e) {
    // the node table's own limits, met while a tag is recorded
    e.AtInput(scanner.TagLine(), scanner.TagPosition());
    throw;
  }
  if (count == std::numeric_limits<std::int32_t>::max()) FailAt(count, 1, "too many input lines");
}

void ReadElementText(const InputLines& lines, const NodeRecord& node, ElementText& text,
                     NodeTable& subtree) {
  if (node.nBegLine < 1) return;
  // The node's subtree is scanned afresh from its "<", where the scan was between tags.
  subtree.Reset(0);
  Scanner scanner(subtree, &text);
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
      scanner.ScanLine(line.Wide() + skip, line.size - skip, j);
    } else {
      scanner.ScanLine(line.Narrow() + skip, line.size - skip, j);
    }
    if (text.Closed() || j >= last) break;
    scanner.TellLineEnd();
    scanner.LineEnd();
  }
  // A large subtree leaves no more than one block of room behind.
  subtree.Reset(0);
  subtree.ReleaseSpare();
}

}  // namespace pelm::detail
