#pragma once

#include <pelmxml/text.hpp>

#include "genlib/simd/kernels.hpp"
#include "parse/lookback.hpp"
#include "parse/node_table.hpp"
#include "parse/short_name_paths.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

namespace pelm::detail {
// Only the readers of lines include this: with internal linkage each keeps its own copy, which
// the compiler inlines into the scan of a line as it would code of that file.
namespace {

// What a Tokenizer tells its Events, the place of each given as line and 1-based position:
//   OpenNode(name, marker, line, pos)  a node at the next depth, for the tag whose "<" is at
//                                      (line, pos); the name a std::u16string_view or a
//                                      ShortNameAt<Ch>
//   OpenMarkupNode(line, pos)          the same for a tag that begins with "<!"
//   CloseNode(line, pos)               the innermost open node closes at the ">" there
//   MarkNodeEnd(line, pos)             the innermost open node's end moves to the ">" there
// and when Events::kReadsText, the character data passed over:
//   CharacterData(s, n), TagBegins(), CDataCharacters(s, n), CDataEnds(), LineEndInText(cdata)

// The name that begins at `chars`, up to the first character that may end it: a space, ">", "/",
// or a control character, or one that does not fit 8 bits, which leaves the name to the
// tokenizer's general path. False when the name is empty or no such character lies within 16.
template <class Ch>
inline bool ReadShortName(const Ch* chars, ShortName& name) {
  simd::ShortBytes bytes;
  if (!simd::ReadShortBytes(chars, bytes)) return false;
  name.low = bytes.low;
  name.high = bytes.high;
  name.size = bytes.size;
  return true;
}

// Finds the structure of the received lines: where tags begin and end, their kind, names and
// quoted values, and the character data between them, and tells `Events` (a TableBuilder, or
// one that reads element text as well). Its state carries over from line to line. The end of a
// line ends an element name and is an LF to the look-back; elsewhere it is no character.
//
// The rules are the transitions On...(), which Step() applies one character at a time. The fast
// paths only skip ahead to the character where a transition applies: runs of text, a name read
// whole, the values and attributes of a start tag, the inside of a comment.
template <class Events>
class Tokenizer {
 public:
  // The events are the tokenizer's own, so that the rules reach them as directly as its state.
  template <class... Args>
  explicit Tokenizer(Args&&... args) : events_(std::forward<Args>(args)...) {}

  // Out of line, so that the loop over the lines keeps its counters in registers.
  template <class Ch>
  [[gnu::noinline]] void ScanLine(const Ch* s, std::size_t n, std::int32_t j);

  // Where the last tag began.
  std::int32_t TagLine() const { return tagLine_; }
  std::int32_t TagPosition() const { return tagPos_; }

  void LineEnd() {
    if constexpr (Events::kReadsText) {
      // a line end of character data or of a CDATA section
      if (state_ == State::Text || state_ == State::CData)
        events_.LineEndInText(state_ == State::CData);
    }
    if (state_ == State::Name) OnNameEnd(std::u16string_view(name_));
    seen_.TakeLineEnd();
  }

 private:
  static constexpr std::int32_t kNoChar = Lookback::kNoChar;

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

  // A quote opens a value only after "=", with or without white space between.
  static bool OpensValue(std::int32_t notWhiteBefore) { return notWhiteBefore == u'='; }
  // A ">" after "?" ends an instruction, in a "<?" tag or an internal subset; `before` are the
  // characters before the ">", the last in the low bits.
  static bool EndsInstruction(std::uint64_t before) { return (before & 0xFFFF) == u'?'; }
  // A ">" after the closer twice ends its section: "-->" a comment, also in an internal subset,
  // and "]]>" a CDATA section.
  static bool EndsSection(std::uint64_t before, char16_t closer) {
    return (before & 0xFFFFFFFF) == Chars(closer, closer);
  }
  // The same for the instruction, comment or CDATA section the tokenizer is in.
  bool EndsThisMarkup(std::uint64_t before) const {
    if (state_ == State::Instruction) return EndsInstruction(before);
    return EndsSection(before, state_ == State::Comment ? u'-' : u']');
  }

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
    events_.OpenMarkupNode(tagLine_, tagPos_);
    opened_ = 0;
    state_ = State::MarkupOpen;
  }

  // White space, or the end of the line, while the name is read.
  template <class Name>
  void OnNameEnd(const Name& name) {
    if (NameSize(name) == 0 || afterLt_ == u'/') return;
    events_.OpenNode(name, Marker::Attributes, tagLine_, tagPos_);
    if constexpr (std::is_same_v<Name, std::u16string_view>) name_.clear();
    state_ = afterLt_ == u'?' ? State::Instruction : State::Tag;
  }

  // A ">" while the name is read; in a "<?" tag only a "?>" ends it.
  template <class Name>
  void OnNameGreater(const Name& name, std::int32_t j, std::int32_t pos) {
    if (afterLt_ == u'?') {
      if (!EndsInstruction(seen_.Recent())) return;
    } else if (seen_.NotSpace() == u'/') {
      if (NameSize(name) != 0 && afterLt_ != u'/') {
        // a name directly followed by "/>" is an element that closes at once
        events_.OpenNode(name, Marker::Closed, tagLine_, tagPos_);
        events_.CloseNode(j, pos);
      } else {
        events_.MarkNodeEnd(j, pos);
      }
    } else if (afterLt_ == u'/') {
      events_.CloseNode(j, pos);
    } else if (NameSize(name) != 0) {
      events_.OpenNode(name, Marker::Closed, tagLine_, tagPos_);
    }
    if constexpr (std::is_same_v<Name, std::u16string_view>) name_.clear();
    afterLt_ = kNoChar;
    state_ = State::Text;
  }

  // A ">" in a start tag after its name, outside values.
  void OnStartTagGreater(std::int32_t j, std::int32_t pos) {
    if (seen_.NotSpace() == u'/') events_.CloseNode(j, pos);
    state_ = State::Text;
  }

  // A quote in a start tag: after "=" and optional white space it opens a value.
  void OnQuote(std::int32_t c) {
    if (!OpensValue(seen_.NotWhite())) return;
    quote_ = c;
    state_ = State::Quoted;
  }

  // A ">" in a comment or CDATA section, after the characters `before` (the last in the low
  // bits): "-->" and "]]>" end them.
  void OnSectionGreater(std::uint64_t before, std::int32_t j, std::int32_t pos) {
    if (EndsThisMarkup(before)) OnMarkupEnd(j, pos);
  }

  // Characters between tags, all of them character data, and whether a tag follows them on the
  // line.
  template <class Ch>
  void OnText(const Ch* s, std::size_t n, bool tag) {
    events_.CharacterData(s, n);
    if (tag) events_.TagBegins();
  }

  // Characters of a CDATA section, without its "]]>".
  template <class Ch>
  void OnCData(const Ch* s, std::size_t n) {
    if constexpr (Events::kReadsText) {
      if (state_ == State::CData) events_.CDataCharacters(s, n);
    }
  }

  // The end of a comment, CDATA section, declaration or instruction.
  void OnMarkupEnd(std::int32_t j, std::int32_t pos) {
    if constexpr (Events::kReadsText) {
      if (state_ == State::CData) events_.CDataEnds();
    }
    events_.CloseNode(j, pos);
    state_ = State::Text;
  }

  // A character after "<!": "<!--" opens a comment, "<![CDATA[" a CDATA section, and anything
  // else a declaration, whose internal subset is open if it began with "<![".
  // True when the opener is complete: it is no part of the closer, so Step does not take it.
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
        OnSectionOpener(cdata ? State::CData : State::Comment);
        return true;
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

  // "<!--" or "<![CDATA[" read whole: "<!-->" closes nothing.
  void OnSectionOpener(State section) {
    state_ = section;
    seen_.ForgetRecent();
  }

  // A declaration ends at the first ">" outside quotes and outside its internal subset; a
  // comment or an instruction inside the subset may hold either.
  // True as OnMarkupOpener.
  bool OnDeclarationChar(std::int32_t c, std::int32_t j, std::int32_t pos) {
    if (inSubsetComment_) {
      if (c == u'>' && EndsSection(seen_.Recent(), u'-')) inSubsetComment_ = false;
    } else if (inSubsetInstruction_) {
      if (c == u'>' && EndsInstruction(seen_.Recent())) inSubsetInstruction_ = false;
    } else if (quote_ != 0) {
      if (c == quote_) quote_ = 0;
    } else if (c == u'"' || c == u'\'') {
      quote_ = c;
    } else if (inSubset_) {
      if (c == u']') {
        inSubset_ = false;
      } else if (c == u'-' && (seen_.Recent() & 0xFFFFFFFFFFFF) == Chars(u'<', u'!', u'-')) {
        inSubsetComment_ = true;
        seen_.ForgetRecent();
        return true;
      } else if (c == u'?' && (seen_.Recent() & 0xFFFF) == u'<') {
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
        if (c == u'>' && EndsInstruction(seen_.Recent())) OnMarkupEnd(j, pos);
        break;
      case State::MarkupOpen:
      case State::Declaration:
        if (state_ == State::MarkupOpen ? OnMarkupOpener(c, j, pos)
                                        : OnDeclarationChar(c, j, pos)) {
          return;
        }
        break;
      case State::Comment:
      case State::CData:
        if (c == u'>') OnSectionGreater(seen_.Recent(), j, pos);
        break;
    }
    seen_.Take(c);
  }

  static std::size_t NameSize(std::u16string_view name) { return name.size(); }
  template <class Ch>
  static std::size_t NameSize(const ShortNameAt<Ch>& name) {
    return name.name.size;
  }

  // --- The paths ---

  // The tag whose "<" is at i, left to the general path from the character after it.
  std::size_t ToGeneralPath(std::size_t i) {
    seen_.Take(u'<');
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

  // In an instruction, comment or CDATA section from position i, from one ">" to the next up to
  // its end or the line's end; the position reached.
  template <class Ch>
  std::size_t SkipMarkupBody(const Ch* s, std::size_t n, std::size_t i, std::int32_t j);

  Events events_;
  State state_ = State::Text;
  String name_;
  std::int32_t afterLt_ = kNoChar;  // the character after the "<" on its line
  Lookback seen_;
  std::int32_t quote_ = 0;     // the quote that ends the value or declaration literal
  std::uint8_t opened_ = 0;    // characters of "!--" or "![CDATA[" met
  char16_t recentOpener_ = 0;  // "-" or "[", the opener's second character
  bool inSubset_ = false;
  bool inSubsetComment_ = false;
  bool inSubsetInstruction_ = false;
  std::int32_t tagLine_ = 0;
  std::int32_t tagPos_ = 0;
};

template <class Events>
template <class Ch>
void Tokenizer<Events>::ScanLine(const Ch* s, std::size_t n, std::int32_t j) {
  std::size_t i = 0;
  if (state_ != State::Text) i = Resume(s, n, i, j);
  // From a line's second tag on, more are likely to follow: the next "<" is looked for from the
  // tag's own, so that the search need not wait for the end of the tag. It is the next tag's
  // unless the tag reaches past it.
  bool ahead = false;
  while (i < n) {
    const Ch* lt = simd::FindInLine(s + i, n - i, static_cast<Ch>(u'<'));
    for (;;) {
      if constexpr (Events::kReadsText) {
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

template <class Events>
template <class Ch>
std::size_t Tokenizer<Events>::TakeTag(const Ch* s, std::size_t n, std::size_t i, std::int32_t j) {
  const std::int32_t next = i + 1 < n ? static_cast<std::int32_t>(s[i + 1]) : kNoChar;
  OnLessThan(j, Position(i), next);
  if (next == u'!') {
    if (i + 3 < n && s[i + 2] == u'-' && s[i + 3] == u'-') {
      OnSectionOpener(State::Comment);
      return SkipMarkupBody(s, n, i + 4, j);
    }
    return ToGeneralPath(i);
  }
  if (next == u'/') {
    // An end tag: nothing but its ">" counts.
    const Ch* gt = simd::FindInLine(s + i + 2, n - i - 2, static_cast<Ch>(u'>'));
    if (gt == nullptr) return ToGeneralPath(i);
    seen_.TakeRunAtTagEnd(s + i, gt);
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
  seen_.TakeInTag(s[end - 1]);
  if (stop == u'>') {
    OnNameGreater(name, j, Position(end));
    return end + 1;
  }
  // The white space after the name is not taken: nothing in the body looks further back than
  // the body, but for a "/" or a "=", which the name cannot end in.
  OnNameEnd(name);
  return SkipTagBody(s, n, end + 1, j, i + 1);
}

template <class Events>
template <class Ch>
std::size_t Tokenizer<Events>::Resume(const Ch* s, std::size_t n, std::size_t i, std::int32_t j) {
  while (i < n) {
    switch (state_) {
      case State::Text:
        return i;
      case State::Tag:
      case State::Quoted: {
        i = SkipTagBody(s, n, i, j, i);
        continue;
      }
      case State::Instruction:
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

template <class Events>
template <class Ch>
std::size_t Tokenizer<Events>::TakeWholeName(const Ch* s, std::size_t n, std::size_t i,
                                             std::int32_t j) {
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
  seen_.TakeInTag(s[end - 1]);
  if (s[end] == u'>') {
    OnNameGreater(name, j, Position(end));
    return end + 1;
  }
  OnNameEnd(name);
  seen_.Take(s[end]);
  return end + 1;
}

template <class Events>
template <class Ch>
[[gnu::always_inline]] inline std::size_t Tokenizer<Events>::SkipTagBody(const Ch* s, std::size_t n,
                                                                         std::size_t i,
                                                                         std::int32_t j,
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
      if (last - body >= 2 && last[-1] == u'"' && !OpensValue(last[-2]) && !IsWhite(last[-2])) {
        seen_.TakeNotSpaceAtTagEnd(stop[-1]);
        const auto at = static_cast<std::size_t>(stop - s);
        OnStartTagGreater(j, Position(at));
        return at + 1;
      }
    }
    if (stop == nullptr || *stop == u'>') {
      const Ch* end = stop != nullptr ? stop : s + n;
      const Ch* quote = simd::FindLastUnit<u'"'>(s + i, end);
      if (quote == nullptr || !OpensValue(seen_.NotWhiteWith(s + i, quote))) {
        if (stop == nullptr) {
          // the line ends in the tag, outside values
          seen_.TakeRunInTag(s + i, end);
          return n;
        }
        seen_.TakeRunAtTagEnd(s + i, end);
        const auto at = static_cast<std::size_t>(stop - s);
        OnStartTagGreater(j, Position(at));
        return at + 1;
      }
    }
  }
  return PairTagQuotes(s, n, i, j, search);
}

template <class Events>
template <class Ch>
std::size_t Tokenizer<Events>::PairTagQuotes(const Ch* s, std::size_t n, std::size_t i,
                                             std::int32_t j, std::size_t search) {
  // Plain values: a '"' right after "=" opens one (OpensValue with nothing between) and the next
  // '"', not right after "=", closes it. With Q those quotes of a block and R the others, the
  // quotes are plain while they run Q, R, Q, R; then R - Q (less one when a value is open at the
  // block's start) sets the bits from each opening quote up to its closing one. The first ">" or
  // "'" outside values ends the skip, and so does the first quote that is not plain, where the
  // general path goes on.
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
        if (s[stop] == u'>' && (notPlain >> k & 1) == 0) {
          seen_.TakeRunAtTagEnd(s + i, s + stop);
          OnStartTagGreater(j, Position(stop));
          return stop + 1;
        }
        seen_.TakeRunInTag(s + i, s + stop);
        // the state before the stop, which a quote that is not plain may change
        EndSkip(k == 0 ? open : values >> (k - 1) & 1);
        return StepThroughTag(s, n, stop, j);
      }
    }
    if (left <= kBlock) {
      seen_.TakeRunInTag(s + i, s + n);
      EndSkip(values >> (left - 1) & 1);
      return n;
    }
    // A borrow out of the subtraction leaves a value open.
    open = closing < opening + open ? 1 : 0;
    equalsBefore = block.equals >> (kBlock - 1) & 1;
  }
}

template <class Events>
template <class Ch>
std::size_t Tokenizer<Events>::StepThroughTag(const Ch* s, std::size_t n, std::size_t i,
                                              std::int32_t j) {
  for (; i < n && (state_ == State::Tag || state_ == State::Quoted); ++i)
    Step(s[i], j, Position(i));
  return i;
}

template <class Events>
template <class Ch>
std::size_t Tokenizer<Events>::SkipMarkupBody(const Ch* s, std::size_t n, std::size_t i,
                                              std::int32_t j) {
  std::size_t from = i;
  while (from < n) {
    const Ch* gt = simd::FindInLine(s + from, n - from, static_cast<Ch>(u'>'));
    if (gt == nullptr) break;
    const auto at = static_cast<std::size_t>(gt - s);
    // A closer stands on one line, after the text here began; a CDATA section's "]]" is no
    // part of its text.
    if (EndsThisMarkup(seen_.RecentWith(s + i, gt))) {
      OnCData(s + from, at - 2 - from);
      OnMarkupEnd(j, Position(at));
      return at + 1;
    }
    OnCData(s + from, at + 1 - from);
    from = at + 1;
  }
  OnCData(s + from, n - from);
  seen_.TakeRunInMarkup(s + i, s + n);
  return n;
}

}  // namespace
}  // namespace pelm::detail
