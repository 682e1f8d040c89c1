#include "compose/template_builder.hpp"

#include <pelmxml/genlib.hpp>
#include <pelmxml/template_line.hpp>

#include "compose/entities.hpp"
#include "genlib/checked.hpp"
#include "genlib/letter_case.hpp"
#include "genlib/utf8.hpp"

#include <algorithm>
#include <exception>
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

// The same for every call: made once.
const String& DeclarationLine() {
  static const String line = u"<?xml version=" + GenLib::Quoted(u"1.0") + u" encoding=" +
                             GenLib::Quoted(u"UTF-8") + u" ?>\r\n";
  return line;
}

// The working state that carries over from one template line to the next within a call. Each
// line is written straight onto the end of its section's text.
class LineExpander {
 public:
  LineExpander(KeywordTable& keywords, const Variant& bRetainFormat, UnfilledLog& unfilled)
      : keywords_(keywords), bRetainFormat_(bRetainFormat), unfilled_(unfilled) {}

  // Appends to `out` the finished line, with its terminator, for the template line `index` as
  // `read` in `reading`, which is no section marker. A failure leaves what it appended for the
  // caller to take back.
  void Expand(const TemplateReading& reading, const ReadLine& read, std::u16string_view line,
              Int32 index, String& out) {
    Making making{out, out.size(), 0, DropsLeadingSpaces()};
    for (std::size_t at = read.first; at < read.first + read.count; ++at) {
      const ReadPlaceholder& p = reading.Placeholder(at);
      making.Literal(line.substr(p.literal, p.open - p.literal));
      const std::u16string_view text = line.substr(p.open + 1, p.close - p.open - 1);
      try {
        Place(text, keywords_.TakeValue(p.located), making);
      } catch (Error& e) {
        e.ForKey(ToUtf8(reading.Key(read, text)));
        e.AtTemplate(index, static_cast<Int32>(p.open + 1));
        throw;
      }
    }
    if (read.failure) std::rethrow_exception(read.failure);
    making.Literal(line.substr(read.rest));
    if (!RetainFormat()) {
      // What a value brought to the start of the line.
      std::size_t first = out.find_first_not_of(u' ', making.start);
      if (first == std::u16string_view::npos) first = out.size();
      out.erase(making.start, first - making.start);
    }
    out.append(u"\r\n");
  }

  // Notes the placeholders of the line just expanded whose keys are not set. A key that is set
  // hands out the marker only when the caller stored it, to drop an attribute on purpose. A body
  // template often repeats one line for every item: a line like the one before it notes the
  // keys that line noted.
  void NoteMissing(const TemplateReading& reading, const ReadLine& read, std::u16string_view line,
                   Int32 index) {
    if (read.missing == 0) return;
    if (!read.repeats || notedFor_ != index - 1) {
      notedFor_ = 0;
      noted_.clear();
      for (std::size_t at = read.first; at < read.first + read.count; ++at) {
        const ReadPlaceholder& p = reading.Placeholder(at);
        if (p.located != KeywordTable::kAbsent) continue;
        const std::u16string_view text = line.substr(p.open + 1, p.close - p.open - 1);
        noted_.push_back({static_cast<Int32>(p.open + 1), unfilled_.AddKey(reading.Key(read, text)),
                          TemplateReading::IsAttribute(text)});
      }
    }
    unfilled_.AddLine(index, noted_);
    notedFor_ = index;
  }

 private:
  // A line made on the end of `out`, from `start` on. While nothing is written yet, the leading
  // spaces of literal text that are to be dropped are counted rather than written: writing them
  // and moving the line over them cost a second copy of every indented line. The line as the
  // rules make it is `unwritten` spaces, then what `out` holds from `start` on.
  struct Making {
    String& out;
    std::size_t start;
    std::size_t unwritten;
    bool dropping;

    void Literal(std::u16string_view text) {
      if (dropping && out.size() == start) {
        const std::size_t first = std::min(text.find_first_not_of(u' '), text.size());
        unwritten += first;
        text.remove_prefix(first);
      }
      out.append(text);
    }
    // Removes the last character of the line.
    void DropLast() {
      if (out.size() > start) {
        out.pop_back();
      } else if (unwritten > 0) {
        --unwritten;
      } else {
        throw Error(ErrorKind::InvalidArgument, "no character before a removed attribute");
      }
    }
  };

  static void Place(std::u16string_view text, std::u16string_view value, Making& making) {
    if (!TemplateReading::IsAttribute(text)) {
      AppendEncodedEntities(making.out, value);
      return;
    }
    // Encoding leaves the marker as it is and turns any other value into something else.
    if (value == kRemoveMarker) {
      making.DropLast();
      return;
    }
    making.out.append(TemplateReading::Name(text)).append(u"=\"");
    AppendEncodedEntities(making.out, value);
    making.out.push_back(u'"');
  }

  // Whether the lines' leading spaces are dropped, known before a line is made. A value that
  // cannot be read keeps them here and fails where the first line drops them.
  bool DropsLeadingSpaces() {
    try {
      return !RetainFormat();
    } catch (const Error&) {
      return false;
    }
  }

  bool RetainFormat() {
    if (!retainFormatRead_) {
      try {
        retainFormat_ = !bRetainFormat_.IsMissing() && ToTruth(bRetainFormat_);
      } catch (Error& e) {
        e.ForArgument("bRetainFormat");
        throw;
      }
      retainFormatRead_ = true;
    }
    return retainFormat_;
  }

  KeywordTable& keywords_;
  const Variant& bRetainFormat_;
  UnfilledLog& unfilled_;
  std::vector<UnfilledLog::Placeholder> noted_;  // for the line notedFor_
  Int32 notedFor_ = 0;
  bool retainFormatRead_ = false;  // at the first line that gets that far
  bool retainFormat_ = false;
};

}  // namespace

void Build(std::u16string_view cAction, const StringArray& Template, const Variant& bRetainFormat,
           KeywordTable& keywords, OutputStore& output, const Clock& clock, UnfilledLog& unfilled,
           BuildMemory& memory) {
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
  keywords.SetKeywordValue(kTimeStampKey, memory.TimeStamp(start, clock.TimeZone()));
  Section section = cAction == u"BODY" ? Section::Body : Section::Header;

  TemplateReading* reading = nullptr;  // chosen by line 1, once that is read
  LineExpander expander(keywords, bRetainFormat, unfilled);
  for (Int32 index = 1; index <= upperBound; Increment(index)) {
    try {
      const String& line = Template.At(index);
      if (index == 1) reading = &memory.ReadingFor(line);
      const ReadLine& read = reading->Read(index, line, keywords);
      if (read.marker) {
        section = Section::Footer;
        continue;
      }
      // A failure leaves neither the line nor the note of its placeholders without keys.
      String& text = output.TextOf(section);
      const std::size_t start = text.size();
      const std::size_t noted = unfilled.Count();
      try {
        expander.Expand(*reading, read, line, index, text);
        expander.NoteMissing(*reading, read, line, index);
        output.EndLine(section);
      } catch (...) {
        text.resize(start);
        unfilled.KeepFirst(noted);
        throw;
      }
    } catch (Error& e) {
      e.AtTemplate(index);
      throw;
    }
  }
}

}  // namespace detail
}  // namespace pelm
