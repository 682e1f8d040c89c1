#include "compose/template_builder.hpp"

#include <pelmxml/genlib.hpp>
#include <pelmxml/template_line.hpp>

#include "compose/entities.hpp"
#include "genlib/char_search.hpp"
#include "genlib/checked.hpp"
#include "genlib/letter_case.hpp"
#include "genlib/simd/kernels.hpp"
#include "genlib/utf8.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

namespace pelm {

bool IsSectionMarker(std::u16string_view line) noexcept {
  // Most lines start with their tag: told apart at the first unit.
  if (!line.empty() && line.front() != u' ' && line.front() != u'B') return false;
  const std::size_t first = line.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return false;
  return line.substr(first, line.find_last_not_of(u' ') + 1 - first) == u"BODY";
}

bool IsSectionMarker(std::string_view line) {
  return IsSectionMarker(detail::FromUtf8Argument(line, "line"));
}

namespace detail {
namespace {

constexpr std::size_t kNotFound = std::u16string_view::npos;

// The index of the first ch in line from index from on, or kNotFound.
std::size_t Find(std::u16string_view line, char16_t ch, std::size_t from = 0) {
  if (from >= line.size()) return kNotFound;
  const char16_t* found = simd::FindUnit(line.data() + from, line.size() - from, ch);
  return found == nullptr ? kNotFound : static_cast<std::size_t>(found - line.data());
}

// The same for every call: made once.
const String& DeclarationLine() {
  static const String line = u"<?xml version=" + GenLib::Quoted(u"1.0") + u" encoding=" +
                             GenLib::Quoted(u"UTF-8") + u" ?>\r\n";
  return line;
}

// The working state that carries over from one template line to the next within a call. The
// output line and the lookup key are buffers reused for every line.
//
// Each line is read first for what depends on its text alone: the element name, the placeholders
// and their keys, located in the table without taking a value. A body template often repeats
// one line for every item: a line equal to the last one read names the same element (it either
// names its own or keeps the one it kept before), so it forms the same keys and needs no second
// reading; only its values are taken anew.
class LineExpander {
 public:
  LineExpander(KeywordTable& keywords, const Variant& bRetainFormat, UnfilledLog& unfilled)
      : keywords_(keywords), bRetainFormat_(bRetainFormat), unfilled_(unfilled) {}

  // The finished line, with its terminator, for the template line `index`, which is no section
  // marker; the view holds until the next line. The line must stay unchanged until the call ends.
  std::u16string_view Expand(std::u16string_view line, Int32 index) {
    index_ = index;
    if (!read_ || !SameUnits(line, last_)) Read(line);
    out_.clear();
    for (const Placeholder& p : placeholders_) {
      out_.append(line.substr(p.literal, p.open - p.literal));
      const std::u16string_view text = line.substr(p.open + 1, p.close - p.open - 1);
      try {
        Place(text, keywords_.TakeValue(p.located));
      } catch (Error& e) {
        e.ForKey(ToUtf8(std::u16string_view(key_).substr(0, prefix_)) + ToUtf8(Name(text)));
        e.AtTemplate(index_, static_cast<Int32>(p.open + 1));
        throw;
      }
    }
    if (failure_) std::rethrow_exception(failure_);
    out_.append(line.substr(rest_));
    std::size_t first = 0;
    if (!RetainFormat()) {
      first = out_.find_first_not_of(u' ');
      if (first == kNotFound) first = out_.size();
    }
    out_.append(u"\r\n");
    return std::u16string_view(out_).substr(first);
  }

  // Notes the placeholders of the line just expanded and stored whose keys are not set. A key
  // that is set hands out the marker only when the caller stored it, to drop an attribute on
  // purpose.
  void NoteMissing() {
    if (!missing_.empty()) unfilled_.AddLine(index_, missing_);
  }

 private:
  // A placeholder of the line: the literal text before it starts at `literal`, its "[" and "]"
  // stand at `open` and `close`, and its key at `located` in the table.
  struct Placeholder {
    std::size_t literal, open, close;
    std::int32_t located;
    std::uint32_t hash;  // of its key
  };

  // Positions within a template line are 1-based and 16-bit, 0 standing for "not found"; the
  // search after a position starts at that position plus one, which must fit as well. A failure
  // names the character whose position does not fit.
  Int16 Position(std::size_t index) const {
    if (index == kNotFound) return 0;
    try {
      return To16(index + 1, "template line position passes 32767");
    } catch (Error& e) {
      AtPosition(e, index + 1);
      throw;
    }
  }

  Int16 After(Int16 position) const {
    try {
      return Add<Int16>(position, 1, "template line position passes 32767");
    } catch (Error& e) {
      AtPosition(e, static_cast<std::size_t>(position));
      throw;
    }
  }

  void AtPosition(Error& e, std::size_t position) const {
    e.AtTemplate(index_, static_cast<Int32>(std::min<std::size_t>(position, INT32_MAX)));
  }

  // A position past the 16-bit limit fails the line where the expansion reaches it: after the
  // placeholders before it have taken their values.
  void Read(std::u16string_view line) {
    read_ = false;
    TakeElementName(line);
    placeholders_.clear();
    failure_ = nullptr;
    try {
      rest_ = FindPlaceholders(line);
    } catch (const Error&) {
      failure_ = std::current_exception();
    }
    // The keys of the placeholders found, up to a failure, are located in the table.
    const std::u16string_view prefix = std::u16string_view(key_).substr(0, prefix_);
    missing_.clear();
    for (Placeholder& p : placeholders_) {
      const std::u16string_view text = line.substr(p.open + 1, p.close - p.open - 1);
      p.located = keywords_.Locate(prefix, Name(text), p.hash);
      if (p.located == KeywordTable::kAbsent) {
        missing_.push_back({static_cast<Int32>(p.open + 1),
                            unfilled_.AddKey(String(prefix).append(Name(text))),
                            IsAttribute(text)});
      }
    }
    last_ = line;
    read_ = true;
  }

  // A start tag with a space before its ">" names the element for this and later lines.
  void TakeElementName(std::u16string_view line) {
    const Int16 open = Position(Find(line, u'<'));
    if (open == 0) return;
    const std::size_t from = static_cast<std::size_t>(After(open) - 1);
    const Int16 space = Position(Find(line, u' ', from));
    if (ClosedAfter(line, from, space)) {
      element_.assign(line.substr(from, static_cast<std::size_t>(space - open - 1)));
    }
  }

  // Whether the first ">" from index `from` on stands after the space at position `space`.
  // Where every position of the line fits, no ">" can fail, and the answer is no ">" before the
  // space and one after it: sought from the end of the line, where a tag's ">" mostly stands.
  bool ClosedAfter(std::u16string_view line, std::size_t from, Int16 space) const {
    if (line.size() > static_cast<std::size_t>(INT16_MAX)) {
      const Int16 close = Position(Find(line, u'>', from));
      return space != 0 && close != 0 && space < close;
    }
    if (space == 0) return false;
    const std::size_t spaceAt = static_cast<std::size_t>(space - 1);
    if (simd::FindUnit(line.data() + from, spaceAt - from, u'>') != nullptr) return false;
    const std::size_t last = line.rfind(u'>');
    return last != kNotFound && last > spaceAt;
  }

  // Notes each placeholder and returns the index where the literal rest of the line starts.
  std::size_t FindPlaceholders(std::u16string_view line) {
    key_.assign(element_).push_back(u'.');
    prefix_ = key_.size();
    Int16 lastClose = 0;  // the "]" that closed the last placeholder
    for (;;) {
      const std::size_t from = static_cast<std::size_t>(After(lastClose) - 1);
      const Int16 open = Position(Find(line, u'[', from));
      if (open == 0) return from;
      const std::size_t textStart = static_cast<std::size_t>(After(open) - 1);
      const std::size_t close = Find(line, u']', textStart);
      // A "[" that nothing closes stays literal text, together with the rest of the line.
      if (close == kNotFound) return from;
      lastClose = Position(close);
      key_.resize(prefix_);
      key_.append(Name(line.substr(textStart, close - textStart)));
      const std::uint32_t hash = KeywordTable::HashKey(key_);
      placeholders_.push_back(
          {from, static_cast<std::size_t>(open - 1), close, KeywordTable::kAbsent, hash});
    }
  }

  static bool IsAttribute(std::u16string_view text) { return !text.empty() && text.back() == u'='; }
  static std::u16string_view Name(std::u16string_view text) {
    return IsAttribute(text) ? text.substr(0, text.size() - 1) : text;
  }

  void Place(std::u16string_view text, std::u16string_view value) {
    if (!IsAttribute(text)) {
      AppendEncodedEntities(out_, value);
      return;
    }
    // Encoding leaves the marker as it is and turns any other value into something else.
    if (value == kRemoveMarker) {
      if (out_.empty()) {
        throw Error(ErrorKind::InvalidArgument, "no character before a removed attribute");
      }
      out_.pop_back();
      return;
    }
    out_.append(Name(text)).append(u"=\"");
    AppendEncodedEntities(out_, value);
    out_.push_back(u'"');
  }

  bool RetainFormat() {
    if (!retainFormat_) {
      try {
        retainFormat_ = !bRetainFormat_.IsMissing() && ToTruth(bRetainFormat_);
      } catch (Error& e) {
        e.ForArgument("bRetainFormat");
        throw;
      }
    }
    return *retainFormat_;
  }

  KeywordTable& keywords_;
  const Variant& bRetainFormat_;
  UnfilledLog& unfilled_;
  std::optional<bool> retainFormat_;  // read at the first line that gets that far
  Int32 index_ = 0;                   // of the line being expanded
  String element_;
  String key_;
  std::size_t prefix_ = 0;  // the element name and ".", with which every key of the line starts
  String out_;
  // What the last line read gave.
  bool read_ = false;
  std::u16string_view last_;
  std::vector<Placeholder> placeholders_;
  std::size_t rest_ = 0;
  std::vector<UnfilledLog::Placeholder> missing_;  // those whose keys are not in the table
  std::exception_ptr failure_;
};

}  // namespace

void Build(std::u16string_view cAction, const StringArray& Template, const Variant& bRetainFormat,
           KeywordTable& keywords, OutputStore& output, const Clock& clock, UnfilledLog& unfilled) {
  unfilled.Clear();
  const DateTime start = clock.LocalNow();
  const Int32 upperBound = Template.UpperBound();
  if (UpperCaseSpells(cAction, "INIT")) {
    keywords.Clear();
    return;
  }
  if (!cAction.empty() && !UpperCaseSpells(cAction, "TYPE") && !UpperCaseSpells(cAction, "BODY")) {
    return;
  }
  if (cAction.empty() || cAction == u"TYPE") {
    output.ClearOutput();
    output.AddOutputLine(Section::Header, DeclarationLine());
  }
  const Variant stamp =
      GenLib::ZonedTimeStamp(start, u"yyyy-mm-ddThh:mm:ss", u"hh:mm", clock.TimeZone());
  keywords.SetKeywordValue(kTimeStampKey, ToText(stamp));
  Section section = cAction == u"BODY" ? Section::Body : Section::Header;

  LineExpander expander(keywords, bRetainFormat, unfilled);
  for (Int32 index = 1; index <= upperBound; Increment(index)) {
    try {
      const String& line = Template.At(index);
      if (IsSectionMarker(line)) {
        section = Section::Footer;
        continue;
      }
      output.AddOutputLine(section, expander.Expand(line, index));
      expander.NoteMissing();
    } catch (Error& e) {
      e.AtTemplate(index);
      throw;
    }
  }
}

}  // namespace detail
}  // namespace pelm
