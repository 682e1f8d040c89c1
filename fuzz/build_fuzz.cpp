// Input: keyword lines "key=value" up to the first empty line, then the template lines; the last
// bytes choose the action, bRetainFormat and whether a "BODY" call with the same template
// follows. Build must end, answer only with its own error kinds, and write lines that end with
// CR LF; an envelope call writes the declaration and one line per template line but markers.
#include "fixed_clock.hpp"
#include "support.hpp"

#include <pelmxml/component.hpp>
#include <pelmxml/template_line.hpp>

#include <fuzzer/FuzzedDataProvider.h>

#include <array>

namespace {

using pelm::String;

// The message lines a template expands to, as a client counts them with IsSectionMarker.
std::int32_t ExpandedLines(const std::vector<String>& lines) {
  std::int32_t count = 0;
  for (const String& line : lines) count += pelm::IsSectionMarker(line) ? 0 : 1;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelm;
  static const std::array<String, 8> kActions = {u"",     u"TYPE", u"BODY", u"INIT",
                                                 u"type", u"Body", u"init", u"HELLO"};
  FuzzedDataProvider in(data, size);
  const String& action = kActions[in.ConsumeIntegralInRange<std::size_t>(0, kActions.size() - 1)];
  const auto retain = in.ConsumeIntegralInRange(0, 3);
  const bool bodyCall = in.ConsumeBool();
  std::vector<String> lines = fuzz::Lines(fuzz::Text(in.ConsumeRemainingBytesAsString()));

  PELMXML xml(fuzz::MakeFixedClock());
  std::size_t first = 0;
  for (; first < lines.size() && !lines[first].empty(); ++first) {
    const auto equals = lines[first].find(u'=');
    if (equals == String::npos) break;
    xml.SetKeywordValue(lines[first].substr(0, equals), lines[first].substr(equals + 1));
  }
  if (first < lines.size() && lines[first].empty()) ++first;
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
  const StringArray tmpl = StringArray::Lines(lines);
  // Left out, false, true, or a text that reads as no truth value.
  const Variant bRetainFormat = retain == 0   ? Variant::Missing()
                                : retain == 3 ? Variant(u"maybe")
                                              : Variant(retain == 2);

  const auto kinds = {ErrorKind::Overflow, ErrorKind::InvalidArgument, ErrorKind::Conversion};
  const bool built = fuzz::Answers(kinds, [&] { xml.Build(action, tmpl, bRetainFormat); });
  const bool bodyBuilt =
      bodyCall && fuzz::Answers(kinds, [&] { xml.Build(u"BODY", tmpl, bRetainFormat); });

  const std::int16_t count = xml.MessageLineCount();
  for (std::int32_t n = 1; n <= count; ++n) {
    const String line = xml.MessageLine(static_cast<std::int16_t>(n));
    fuzz::Require(line.size() >= 2 && line.ends_with(u"\r\n"), "a message line lacks CR LF");
  }
  const bool expands = action != u"INIT" && action != u"init" && action != u"HELLO";
  if (retain == 3 && ExpandedLines(lines) > 0) {
    fuzz::Require(!(built && expands) && !bodyBuilt,
                  "a bRetainFormat of no truth value was accepted");
  }
  if (built && (!bodyCall || bodyBuilt)) {
    const std::int32_t bodyLines = bodyCall ? ExpandedLines(lines) : 0;
    if (action.empty()) {
      fuzz::Require(xml.MessageLine(1) == u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n",
                    "the first line is not the declaration");
      fuzz::Require(count == 1 + ExpandedLines(lines) + bodyLines,
                    "not one message line per template line");
    }
    if (action == u"INIT" || action == u"init" || action == u"HELLO") {
      fuzz::Require(count == bodyLines, "an action that expands nothing wrote lines");
    }
  }
  // Whatever happened, the object answers the next call.
  xml.Build(u"", StringArray::Lines({}));
  fuzz::Require(xml.MessageLineCount() == 1, "the object no longer builds");
  return 0;
}
