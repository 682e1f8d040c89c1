#include "compose/template_builder.hpp"

#include <pelmxml/genlib.hpp>
#include <pelmxml/template_line.hpp>

#include "compose/entities.hpp"
#include "genlib/checked.hpp"
#include "genlib/letter_case.hpp"
#include "genlib/utf8.hpp"

#include <exception>
#include <optional>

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

// The working state that carries over from one template line to the next within a call; the
// output line is a buffer reused for every line.
class LineExpander {
 public:
  LineExpander(KeywordTable& keywords, const Variant& bRetainFormat, UnfilledLog& unfilled,
               const TemplateReading& reading)
      : keywords_(keywords),
        bRetainFormat_(bRetainFormat),
        unfilled_(unfilled),
        reading_(reading) {}

  // The finished line, with its terminator, for the template line `index` as `read`, which is
  // no section marker; the view holds until the next line.
  std::u16string_view Expand(const ReadLine& read, std::u16string_view line, Int32 index) {
    out_.clear();
    for (std::size_t at = read.first; at < read.first + read.count; ++at) {
      const ReadPlaceholder& p = reading_.Placeholder(at);
      out_.append(line.substr(p.literal, p.open - p.literal));
      const std::u16string_view text = line.substr(p.open + 1, p.close - p.open - 1);
      try {
        Place(text, keywords_.TakeValue(p.located));
      } catch (Error& e) {
        e.ForKey(ToUtf8(reading_.Key(read, text)));
        e.AtTemplate(index, static_cast<Int32>(p.open + 1));
        throw;
      }
    }
    if (read.failure) std::rethrow_exception(read.failure);
    out_.append(line.substr(read.rest));
    std::size_t first = 0;
    if (!RetainFormat()) {
      first = out_.find_first_not_of(u' ');
      if (first == std::u16string_view::npos) first = out_.size();
    }
    out_.append(u"\r\n");
    return std::u16string_view(out_).substr(first);
  }

  // Notes the placeholders of the line just expanded whose keys are not set. A key
  // that is set hands out the marker only when the caller stored it, to drop an attribute on
  // purpose.
  void NoteMissing(const ReadLine& read, std::u16string_view line, Int32 index) {
    if (read.missing == 0) return;
    for (std::size_t at = read.first; at < read.first + read.count; ++at) {
      const ReadPlaceholder& p = reading_.Placeholder(at);
      if (p.located != KeywordTable::kAbsent) continue;
      const std::u16string_view text = line.substr(p.open + 1, p.close - p.open - 1);
      unfilled_.Add(index, static_cast<Int32>(p.open + 1), reading_.Key(read, text),
                    TemplateReading::IsAttribute(text));
    }
  }

 private:
  void Place(std::u16string_view text, std::u16string_view value) {
    if (!TemplateReading::IsAttribute(text)) {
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
    out_.append(TemplateReading::Name(text)).append(u"=\"");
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
  const TemplateReading& reading_;
  std::optional<bool> retainFormat_;  // read at the first line that gets that far
  String out_;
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
  std::optional<LineExpander> expander;
  for (Int32 index = 1; index <= upperBound; Increment(index)) {
    try {
      const String& line = Template.At(index);
      if (index == 1) {
        reading = &memory.ReadingFor(line);
        expander.emplace(keywords, bRetainFormat, unfilled, *reading);
      }
      const ReadLine& read = reading->Read(index, line, keywords);
      if (read.marker) {
        section = Section::Footer;
        continue;
      }
      const std::u16string_view finished = expander->Expand(read, line, index);
      // Noted before the line is stored, so that a failure leaves the note and the line, or
      // neither.
      const std::size_t noted = unfilled.Placeholders().size();
      expander->NoteMissing(read, line, index);
      try {
        output.AddOutputLine(section, finished);
      } catch (...) {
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
