#include "compose/template_builder.hpp"

#include <pelmxml/genlib.hpp>
#include <pelmxml/template_line.hpp>

#include "compose/entities.hpp"
#include "genlib/checked.hpp"
#include "genlib/letter_case.hpp"
#include "genlib/utf8.hpp"

#include <exception>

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
    const std::size_t start = out.size();
    for (std::size_t at = read.first; at < read.first + read.count; ++at) {
      const ReadPlaceholder& p = reading.Placeholder(at);
      out.append(line.substr(p.literal, p.open - p.literal));
      const std::u16string_view text = line.substr(p.open + 1, p.close - p.open - 1);
      try {
        Place(text, keywords_.TakeValue(p.located), out, start);
      } catch (Error& e) {
        e.ForKey(ToUtf8(reading.Key(read, text)));
        e.AtTemplate(index, static_cast<Int32>(p.open + 1));
        throw;
      }
    }
    if (read.failure) std::rethrow_exception(read.failure);
    out.append(line.substr(read.rest));
    if (!RetainFormat()) {
      std::size_t first = out.find_first_not_of(u' ', start);
      if (first == std::u16string_view::npos) first = out.size();
      out.erase(start, first - start);
    }
    out.append(u"\r\n");
  }

  // Notes the placeholders of the line just expanded whose keys are not set. A key
  // that is set hands out the marker only when the caller stored it, to drop an attribute on
  // purpose.
  void NoteMissing(const TemplateReading& reading, const ReadLine& read, std::u16string_view line,
                   Int32 index) {
    if (read.missing == 0) return;
    for (std::size_t at = read.first; at < read.first + read.count; ++at) {
      const ReadPlaceholder& p = reading.Placeholder(at);
      if (p.located != KeywordTable::kAbsent) continue;
      const std::u16string_view text = line.substr(p.open + 1, p.close - p.open - 1);
      unfilled_.Add(index, static_cast<Int32>(p.open + 1), reading.Key(read, text),
                    TemplateReading::IsAttribute(text));
    }
  }

 private:
  // The line being made starts at `start` in `out`.
  static void Place(std::u16string_view text, std::u16string_view value, String& out,
                    std::size_t start) {
    if (!TemplateReading::IsAttribute(text)) {
      AppendEncodedEntities(out, value);
      return;
    }
    // Encoding leaves the marker as it is and turns any other value into something else.
    if (value == kRemoveMarker) {
      if (out.size() == start) {
        throw Error(ErrorKind::InvalidArgument, "no character before a removed attribute");
      }
      out.pop_back();
      return;
    }
    out.append(TemplateReading::Name(text)).append(u"=\"");
    AppendEncodedEntities(out, value);
    out.push_back(u'"');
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
      const std::size_t noted = unfilled.Placeholders().size();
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
