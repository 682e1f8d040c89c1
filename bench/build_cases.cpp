/*
 * Times the building of a message from templates and keywords against the same message appended by
 * hand, and the cost of a keyword lookup in small and large tables. A seeded random generator
 * fills one list of response values, from which come the keyword lists, the template lines and the
 * expected text. The build case compares its last message with that text after the timed loop.
 * Registration only stores closures, so a workload is made when its case first runs, and the
 * latest one is kept for the next case.
 */
#include "cases.hpp"

#include "support/fixed_clock.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace pelm::bench {
namespace {

// The same time for every build, so that every message built is the same.
const testing::FixedClock kClock({2026, 12, 22, 10, 0, 0}, {0, -60, 0, 0});

// What one Response of the body carries: the values its template line takes.
struct ResponseValues {
  // The order matters: MakeWorkload fills these by position in a braced list. The values are held
  // unescaped, as both builders have to escape them.
  String id, type, refId, device, status, details, counter, job, amount, nextJob, nextAmount,
      operatorName, note;
};

constexpr std::array<std::u16string_view, 4> kTypes = {u"Status", u"KnownDevices", u"QueueStatus",
                                                       u"Resource"};
constexpr std::array<std::u16string_view, 4> kStates = {u"Running", u"Idle", u"Setup", u"Down"};
// Values with the characters that must be escaped.
constexpr std::array<std::u16string_view, 3> kDetails = {u"Good Production", u"Waste & Setup",
                                                         u"Waiting for \"Plate\""};
// The two u-umlauts take one 16-bit unit each but two bytes in UTF-8, so the byte count of the
// message differs from its length in units.
constexpr std::array<std::u16string_view, 3> kOperators = {u"J\u00fcrgen M\u00fcller", u"Ann Lee",
                                                           u"Tom Reyes"};
constexpr std::array<std::u16string_view, 3> kNotes = {
    u"Ink level < 10 % on unit 3", u"Paper jam cleared", u"Speed > 12000 sheets/h"};

// One template line per Response, the way a message is sent on few lines. SpeedCurrent has no
// keyword, so its attribute is dropped.
constexpr std::u16string_view kBodyLine =
    u"  <Response [ID=] [Type=] [refID=] ReturnCode=\"0\">    <DeviceInfo "
    u"DeviceID=\"[DeviceID]\" [DeviceStatus=] [StatusDetails=] [SpeedCurrent=] "
    u"ProductionCounter=\"[Counter]\">      <JobPhase [JobID=] JobPartID=\"P1\" "
    u"Status=\"InProgress\" [Amount=] TotalAmount=\"20000\"/>      <JobPhase "
    u"JobID=\"[NextJobID]\" JobPartID=\"P2\" Status=\"Waiting\" Amount=\"[NextAmount]\" "
    u"TotalAmount=\"20000\"/>      <Activity ActivityName=\"Printing &amp; Coating\" "
    u"[OperatorName=] />    </DeviceInfo>    <Notification Class=\"Information\" "
    u"Type=\"Event\">      <Comment>[Note]</Comment>    </Notification>  </Response>";

// Appends the value with the four markup characters replaced, so "Waste & Setup" comes out as
// "Waste &amp; Setup". It is for values only: literal template text that already holds an entity
// would be escaped twice.
void Escaped(String& out, std::u16string_view value) {
  for (char16_t c : value) {
    switch (c) {
      case u'&':
        out += u"&amp;";
        break;
      case u'<':
        out += u"&lt;";
        break;
      case u'>':
        out += u"&gt;";
        break;
      case u'"':
        out += u"&quot;";
        break;
      default:
        out += c;
    }
  }
}

// The same message written by hand with plain appends.
String PlainMessage(const std::vector<ResponseValues>& responses, std::u16string_view stamp) {
  String out;
  out +=
      u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<JMF SenderID=\"Shop Gateway\" TimeStamp=\"";
  Escaped(out, stamp);
  out += u"\" Version=\"1.3\">\r\n";
  for (const ResponseValues& r : responses) {
    out += u"<Response ID=\"";
    Escaped(out, r.id);
    out += u"\" Type=\"";
    Escaped(out, r.type);
    out += u"\" refID=\"";
    Escaped(out, r.refId);
    out += u"\" ReturnCode=\"0\">    <DeviceInfo DeviceID=\"";
    Escaped(out, r.device);
    out += u"\" DeviceStatus=\"";
    Escaped(out, r.status);
    out += u"\" StatusDetails=\"";
    Escaped(out, r.details);
    out += u"\" ProductionCounter=\"";
    Escaped(out, r.counter);
    out += u"\">      <JobPhase JobID=\"";
    Escaped(out, r.job);
    out += u"\" JobPartID=\"P1\" Status=\"InProgress\" Amount=\"";
    Escaped(out, r.amount);
    out += u"\" TotalAmount=\"20000\"/>      <JobPhase JobID=\"";
    Escaped(out, r.nextJob);
    out += u"\" JobPartID=\"P2\" Status=\"Waiting\" Amount=\"";
    Escaped(out, r.nextAmount);
    out +=
        u"\" TotalAmount=\"20000\"/>      <Activity ActivityName=\"Printing &amp; Coating\" "
        u"OperatorName=\"";
    Escaped(out, r.operatorName);
    out +=
        u"\" />    </DeviceInfo>    <Notification Class=\"Information\" Type=\"Event\">      "
        u"<Comment>";
    Escaped(out, r.note);
    out += u"</Comment>    </Notification>  </Response>\r\n";
  }
  out += u"</JMF>\r\n";
  return out;
}

String Number(Random& random, std::uint32_t bound) {
  const std::string digits = std::to_string(random.Below(bound));
  return String(digits.begin(), digits.end());
}

struct BuildWorkload {
  std::vector<ResponseValues> responses;
  std::vector<std::pair<String, String>> keywords;  // each value list joined by "|"
  StringArray envelope;
  StringArray body;
  String stamp;
  String expected;  // the message, lines joined
  std::size_t utf8Bytes = 0;
};

BuildWorkload MakeWorkload(std::size_t megabytes) {
  BuildWorkload w;
  // A seed of its own, offset from the shared one, gives the same values in every run.
  Random random(kSeed + 2);
  const auto pick = [&](const auto& choices) {
    return String(choices[random.Below(choices.size())]);
  };
  // About 850 bytes a line; the key with the most values stays far below 32767 of them.
  const std::size_t count = megabytes * kMegabyte / 850;
  for (std::size_t n = 1; n <= count; ++n) {
    const std::string digits = std::to_string(n);
    const String index(digits.begin(), digits.end());
    // Elements of a braced list are evaluated from left to right, so the random draws happen in a
    // fixed order and the values can be reproduced.
    w.responses.push_back(
        {u"R" + index, pick(kTypes), u"Q" + index, u"Press-" + Number(random, 12), pick(kStates),
         pick(kDetails), Number(random, 900000), u"J" + Number(random, 5000), Number(random, 20000),
         u"J" + Number(random, 5000), Number(random, 20000), pick(kOperators), pick(kNotes)});
  }
  // Pairs each key with the field that supplies its values. The part before the dot is the outer
  // element of the template line, Response, even for placeholders that stand inside DeviceInfo or
  // JobPhase.
  const std::pair<const char16_t*, String ResponseValues::*> fields[] = {
      {u"Response.ID", &ResponseValues::id},
      {u"Response.Type", &ResponseValues::type},
      {u"Response.refID", &ResponseValues::refId},
      {u"Response.DeviceID", &ResponseValues::device},
      {u"Response.DeviceStatus", &ResponseValues::status},
      {u"Response.StatusDetails", &ResponseValues::details},
      {u"Response.Counter", &ResponseValues::counter},
      {u"Response.JobID", &ResponseValues::job},
      {u"Response.Amount", &ResponseValues::amount},
      {u"Response.NextJobID", &ResponseValues::nextJob},
      {u"Response.NextAmount", &ResponseValues::nextAmount},
      {u"Response.OperatorName", &ResponseValues::operatorName},
      {u"Response.Note", &ResponseValues::note}};
  w.keywords.emplace_back(u"JMF.SenderID", u"Shop Gateway");
  for (const auto& [key, field] : fields) {
    String list;
    for (const ResponseValues& r : w.responses) {
      // An empty list marks the first value, which works because no field is ever empty. The
      // values must not contain "|" either, or later responses would get shifted values.
      if (!list.empty()) list += u'|';
      list += r.*field;
    }
    w.keywords.emplace_back(key, std::move(list));
  }
  // The BODY line marks the place that the second Build call in PelmBuild fills with the response
  // lines.
  w.envelope =
      StringArray::Lines({u"<JMF [SenderID=] [TimeStamp=] Version=\"1.3\">", u"BODY", u"</JMF>"});
  w.body = StringArray::Lines(std::vector<String>(count, String(kBodyLine)));
  // Made from the same clock values that PelmBuild gives to its object, so the time stamps of both
  // messages agree.
  w.stamp = ToText(GenLib::ZonedTimeStamp(kClock.now, Variant(u"yyyy-mm-ddThh:mm:ss"),
                                          Variant(u"hh:mm"), kClock.zone));
  w.expected = PlainMessage(w.responses, w.stamp);
  // Both build cases report throughput in UTF-8 bytes, though the text is built in 16-bit units.
  w.utf8Bytes = ToUtf8(w.expected).size();
  return w;
}

// Keeps one workload at a time, so a call with another size overwrites what an earlier reference
// points to. Size 0 stands for none made yet.
const BuildWorkload& Workload(std::size_t megabytes) {
  static std::size_t madeFor = 0;
  static BuildWorkload workload;
  if (madeFor != megabytes) {
    workload = MakeWorkload(megabytes);
    // Set only after the workload is complete: if making it throws, the next call for that size
    // tries again.
    madeFor = megabytes;
  }
  return workload;
}

void SetKeywords(PELMXML& xml, const BuildWorkload& w) {
  for (const auto& [key, value] : w.keywords) xml.SetKeywordValue(key, value);
}

String Message(const PELMXML& xml) {
  String text;
  const std::int16_t lines = xml.MessageLineCount();
  // The counter is wider than the line count, so the loop still ends at 32767 lines, where a
  // 16-bit counter could not step past the limit.
  for (std::int32_t n = 1; n <= lines; ++n) text += xml.MessageLine(static_cast<std::int16_t>(n));
  return text;
}

void PelmBuild(benchmark::State& state, const BuildWorkload& w) {
  PELMXML xml(std::make_shared<testing::FixedClock>(kClock));
  for (auto _ : state) {
    state.PauseTiming();
    SetKeywords(xml, w);  // every round hands out the values from the first again
    state.ResumeTiming();
    // The envelope comes first, since the body goes in at its BODY line. Both calls are timed, as
    // together they make one message.
    xml.Build(u"", w.envelope);
    xml.Build(u"BODY", w.body);
  }
  // Checked once after the loop, so the comparison costs no measured time. It covers the last
  // round.
  if (Message(xml) != w.expected) state.SkipWithError("message differs from the plain one");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(w.utf8Bytes));
}

void PlainBuild(benchmark::State& state, const BuildWorkload& w) {
  for (auto _ : state) {
    String message = PlainMessage(w.responses, w.stamp);
    // Keeps the compiler from dropping the string, which is otherwise unused.
    benchmark::DoNotOptimize(message);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(w.utf8Bytes));
}

constexpr int kLookupLines = 100;
constexpr int kLookupsPerLine = 10;

// Names of one width whatever the table size, so that only the size differs between the cases.
String KeyName(std::uint32_t k) {
  std::string digits = std::to_string(k);
  digits.insert(0, 5 - std::min<std::size_t>(digits.size(), 5), '0');
  return u"K" + String(digits.begin(), digits.end());
}

// Build of lines with ten attribute placeholders each, for keys picked at random from a table
// of the given size: the time per lookup, which must not grow with the table.
void KeywordLookups(benchmark::State& state, int keys) {
  PELMXML xml(std::make_shared<testing::FixedClock>(kClock));
  for (int k = 0; k < keys; ++k) xml.SetKeywordValue(u"Item." + KeyName(k), u"v");
  Random random(kSeed + 3);
  std::vector<String> lines;
  std::vector<String> used;
  for (int l = 0; l < kLookupLines; ++l) {
    String line = u"<Item";
    for (int p = 0; p < kLookupsPerLine; ++p) {
      const String name = KeyName(random.Below(static_cast<std::uint32_t>(keys)));
      line += u" [" + name + u"=]";
      // Remembers the full key behind each placeholder, so that a round resets just the keys it
      // uses and not the whole table. A key drawn twice is simply set twice.
      used.push_back(u"Item." + name);
    }
    lines.push_back(line + u"/>");
  }
  const StringArray body = StringArray::Lines(std::move(lines));
  for (auto _ : state) {
    state.PauseTiming();
    // Without this, a round would start with the output of the one before.
    xml.ClearOutput();
    for (const String& key : used) xml.SetKeywordValue(key, u"v");  // cursors back at the value
    state.ResumeTiming();
    xml.Build(u"BODY", body);
  }
  if (xml.MessageLine(1).find(u"=\"v\"") == String::npos) state.SkipWithError("no value placed");
  // A round makes 100 * 10 = 1000 lookups. The count is scaled to billions, divided by the elapsed
  // seconds and inverted, which leaves nanoseconds: 1000 rounds in 0.1 s give 0.001 / 0.1 = 0.01,
  // inverted 100 ns.
  state.counters["ns_per_lookup"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kLookupLines * kLookupsPerLine / 1e9,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

void RegisterBuildCases(std::size_t megabytes) {
  // Each Response stands on a single template line, so the cases carry the joined layout in their
  // names.
  const Layout layout = Layout::Joined;
  AddCase(CaseName("Build", layout, megabytes, "pelmxml"), [=](benchmark::State& state) {
    PelmBuild(state, Workload(megabytes));
  })->Unit(benchmark::kMillisecond);
  AddCase(CaseName("Build", layout, megabytes, "plain_appends"), [=](benchmark::State& state) {
    PlainBuild(state, Workload(megabytes));
  })->Unit(benchmark::kMillisecond);
}

void RegisterKeywordCases(int keys) {
  // The count is captured by value, because the closure runs after this function has returned.
  AddCase("Keywords/-/" + std::to_string(keys) + "keys/pelmxml", [=](benchmark::State& state) {
    KeywordLookups(state, keys);
  })->Unit(benchmark::kMicrosecond);
}

}  // namespace pelm::bench
