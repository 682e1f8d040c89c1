#include <pelmxml/pelmxml.hpp>

#include "compose/keyword_table.hpp"

#include <gtest/gtest.h>

#include "support/failing_allocator.hpp"
#include "support/fixed_clock.hpp"
#include "support/number.hpp"

#include <cstdint>
#include <exception>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace pelm {
namespace {

// Each allocation of each call of a session is made to fail in turn. After the failure the
// object must behave as one that saw the same successful calls: the failed call, repeated, and
// every later call give what they give in a session without failures. A failed Build may leave
// the lines it finished (its own failure rule); they must be the first lines the Build would
// have added, and the cursors it advanced are set back by setting the keys again.

// What a call gave, taken without allocating so that the failure stays in the call: a returned
// string or byte string is moved in, an error kept as it was thrown.
using Result = std::variant<std::monostate, std::int64_t, String, std::string, std::exception_ptr>;

std::string Describe(const Result& result) {
  if (const auto* n = std::get_if<std::int64_t>(&result)) return std::to_string(*n);
  if (const auto* s = std::get_if<String>(&result)) return "\"" + ToUtf8(*s) + "\"";
  if (const auto* b = std::get_if<std::string>(&result)) return "bytes \"" + *b + "\"";
  if (const auto* e = std::get_if<std::exception_ptr>(&result)) {
    try {
      std::rethrow_exception(*e);
    } catch (const Error& error) {
      return std::string("error: ") + error.what();
    } catch (const std::exception& other) {
      return std::string("not a pelm::Error: ") + other.what();
    }
  }
  return "done";
}

struct Step {
  std::string label;
  std::function<Result(PELMXML&)> call;
  // Keyword set by this step, for setting it again after a failed Build.
  std::optional<std::pair<String, String>> keyword;
  bool build = false;
};

Step Set(String key, String value) {
  return {"SetKeywordValue " + ToUtf8(key),
          [key, value](PELMXML& x) {
            x.SetKeywordValue(key, value);
            return Result{};
          },
          std::pair{key, value}};
}

Step Build(String action, std::vector<String> lines) {
  StringArray templ = StringArray::Lines(std::move(lines));
  return {"Build " + ToUtf8(action),
          [action, templ](PELMXML& x) {
            x.Build(action, templ);
            return Result{};
          },
          std::nullopt, true};
}

Step Do(std::string label, std::function<Result(PELMXML&)> call) {
  return {std::move(label), std::move(call), std::nullopt, false};
}

Result Number(std::int64_t n) { return n; }

// The message lines and the node table, read without changing anything.
std::vector<std::string> Observe(const PELMXML& x) {
  std::vector<std::string> seen;
  try {
    const std::int16_t count = x.MessageLineCount();
    for (std::int16_t n = 1; n <= count; ++n) seen.push_back(ToUtf8(x.MessageLine(n)));
  } catch (const Error& e) {
    seen.push_back(std::string("message: ") + e.what());
  }
  seen.push_back("nodes " + std::to_string(x.NodeCount()) + " of " +
                 std::to_string(x.NodeSlotCount()));
  for (std::int32_t i = 0; i < x.NodeSlotCount(); ++i) {
    const NodeEntry node = x.Node(i);
    seen.push_back(ToUtf8(node.cPath) + " " + ToUtf8(node.cMarker) + " " +
                   std::to_string(node.nLevel) + " " + std::to_string(node.nLastNode) + " " +
                   std::to_string(node.nBegLine) + ":" + std::to_string(node.nBegPos) + "-" +
                   std::to_string(node.nEndLine) + ":" + std::to_string(node.nEndPos));
  }
  return seen;
}

std::vector<std::string> MessageLines(const PELMXML& x) {
  std::vector<std::string> lines;
  const std::int16_t count = x.MessageLineCount();
  for (std::int16_t n = 1; n <= count; ++n) lines.push_back(ToUtf8(x.MessageLine(n)));
  return lines;
}

// Whether `partial` is `full` with one run of lines left out, as a Build that failed after
// finishing some of its lines leaves the message.
bool OneRunMissing(const std::vector<std::string>& partial, const std::vector<std::string>& full) {
  if (partial.size() >= full.size()) return false;
  std::size_t same = 0;
  while (same < partial.size() && partial[same] == full[same]) ++same;
  const std::size_t missing = full.size() - partial.size();
  for (std::size_t i = same; i < partial.size(); ++i) {
    if (partial[i] != full[i + missing]) return false;
  }
  return true;
}

class Session {
 public:
  explicit Session(std::vector<Step> steps) : steps_(std::move(steps)) {}

  // Runs every step on a fresh object; from `restoreAt` on, the keys are set again and the output
  // cleared before that step, as after a failed Build.
  // What each step gives, and the message and the node table after it.
  std::vector<std::string> Run(std::size_t from, std::size_t restoreAt, PELMXML& x) const {
    std::vector<std::string> log;
    for (std::size_t i = from; i < steps_.size(); ++i) {
      if (i == restoreAt) Restore(x, i);
      log.push_back(steps_[i].label + ": " + Describe(Attempt(x, i)));
      for (std::string& line : Observe(x)) log.push_back(std::move(line));
    }
    return log;
  }

  void Prepare(PELMXML& x, std::size_t count) const {
    for (std::size_t i = 0; i < count; ++i) Attempt(x, i);
  }

  Result Attempt(PELMXML& x, std::size_t i) const {
    try {
      return steps_[i].call(x);
    } catch (const Error&) {
      return std::current_exception();
    }
  }

  void Restore(PELMXML& x, std::size_t before) const {
    x.ClearOutput();
    for (std::size_t i = 0; i < before; ++i) {
      if (steps_[i].keyword) x.SetKeywordValue(steps_[i].keyword->first, steps_[i].keyword->second);
    }
  }

  const Step& operator[](std::size_t i) const { return steps_[i]; }
  std::size_t size() const { return steps_.size(); }

 private:
  std::vector<Step> steps_;
};

std::unique_ptr<PELMXML> NewObject() {
  return std::make_unique<PELMXML>(std::make_shared<testing::FixedClock>());
}

void Sweep(const Session& session) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  long failures = 0;
  for (std::size_t k = 0; k < session.size(); ++k) {
    const Step& step = session[k];
    // The message before and after this step, and the session from here when a failed Build
    // has to be set right first.
    auto before = NewObject();
    session.Prepare(*before, k);
    const std::vector<std::string> linesBefore = MessageLines(*before);
    session.Attempt(*before, k);
    const std::vector<std::string> linesAfter = MessageLines(*before);
    std::vector<std::string> restored;
    if (step.build) {
      auto reference = NewObject();
      session.Prepare(*reference, k);
      restored = session.Run(k, k, *reference);
    }
    auto plain = NewObject();
    session.Prepare(*plain, k);
    const std::vector<std::string> fromHere = session.Run(k, kNone, *plain);

    for (long failAt = 0;; ++failAt) {
      SCOPED_TRACE(step.label + " (step " + std::to_string(k + 1) + "), allocation " +
                   std::to_string(failAt) + " fails");
      auto x = NewObject();
      session.Prepare(*x, k);
      Result result;
      bool threw = false;
      bool reached = false;
      {
        testing::FailingAllocation failing(failAt);
        try {
          result = step.call(*x);
        } catch (const std::bad_alloc&) {
          threw = true;
        } catch (const Error&) {
          result = std::current_exception();
        }
        reached = failing.Failed();
      }
      if (!reached) break;
      ++failures;
      std::vector<std::string> log;
      if (!threw) {
        // The call got over the failure on its own: it must give what it always gives.
        log.push_back(step.label + ": " + Describe(result));
        for (std::string& line : Observe(*x)) log.push_back(std::move(line));
        for (std::string& line : session.Run(k + 1, kNone, *x)) log.push_back(std::move(line));
        EXPECT_EQ(log, fromHere);
      } else if (step.build) {
        const std::vector<std::string> lines = MessageLines(*x);
        EXPECT_TRUE(lines == linesBefore || OneRunMissing(lines, linesAfter))
            << lines.size() << " lines, " << linesBefore.size() << " before and "
            << linesAfter.size() << " after a whole Build";
        EXPECT_EQ(session.Run(k, k, *x), restored);
      } else {
        EXPECT_EQ(session.Run(k, kNone, *x), fromHere);
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
  EXPECT_GT(failures, 0);
}

TEST(AllocationSweep, BuildWithMultiValuedKeys) {
  std::vector<Step> steps;
  // Enough keys for the table to grow its index twice.
  for (int i = 1; i <= 20; ++i)
    steps.push_back(Set(u"Item.K" + testing::Number(i), u"v" + testing::Number(i)));
  steps.push_back(Set(u"Item.Name", u"left|right|a<b & c|*REMOVE*|"));
  steps.push_back(Set(u"Query.ID", u"Q1"));
  steps.push_back(Set(u"Item.K3", u"again|and again"));  // an existing key set again
  steps.push_back(Build(u"", {u"<JMF [TimeStamp=] [Version=]>", u"  <Query [ID=] Type=\"[K1]\">",
                              u"    <Note>[Note]</Note>", u"BODY", u"  </Query>", u"</JMF>"}));
  steps.push_back(Build(
      u"BODY", {u"  <Item Name=\"[Name]\" [K3=] [Size=]/>",
                u"  <Item Name=\"[Name]\" [K3=] [Size=]/>", u"  <Item [Name=] [K20=]/>",
                u"  <Item [Name=]/>", u"  <Item [Name=] [K3=]/>", u"  <Misc>[K5][Extra]</Misc>"}));
  steps.push_back(Do("MessageLineCount", [](PELMXML& x) { return Number(x.MessageLineCount()); }));
  steps.push_back(Do("MessageLine 3", [](PELMXML& x) { return Result{x.MessageLine(3)}; }));
  steps.push_back(Set(u"Item.Name", u"x|y"));
  steps.push_back(Build(u"BODY", {u"<Item [Name=] [Name=] [Name=]/>"}));
  steps.push_back(Build(u"TYPE", {u"<Item [K7=]>[K8]</Item>"}));
  steps.push_back(Do("ClearOutput", [](PELMXML& x) {
    x.ClearOutput();
    return Result{};
  }));
  steps.push_back(Build(u"INIT", {u"<Item [K1=]>"}));
  steps.push_back(Set(u"Item.K1", u"after|init"));
  steps.push_back(Build(u"", {u"<Item [K1=]>[K1]", u"<Item [K2=]>"}));
  steps.push_back(Do("ClearKeywordTable", [](PELMXML& x) {
    x.ClearKeywordTable();
    return Result{};
  }));
  steps.push_back(Set(u"Item.K2", u"last"));
  // Reads what every key still holds.
  steps.push_back(Build(u"BODY", {u"<Item [K1=] [K2=] [K3=] [Name=] [TimeStamp=]>"}));
  Sweep(Session(std::move(steps)));
}

// The entries themselves, which the component shows only through lookups: a failed
// SetKeywordValue leaves the table as it was, every key once and findable.
TEST(AllocationSweep, KeywordTableKeepsEveryKeyOnce) {
  std::vector<std::pair<String, String>> sets;
  for (int i = 1; i <= 40; ++i)
    sets.push_back({u"K" + testing::Number(i), u"v|" + testing::Number(i)});
  for (int i = 1; i <= 40; i += 3) sets.push_back({u"K" + testing::Number(i), u"again"});
  const auto entries = [](const detail::KeywordTable& table) {
    std::vector<std::string> seen;
    for (std::int16_t i = 1; i <= table.Count(); ++i) {
      const detail::KeywordEntry& e = table.Entry(i);
      seen.push_back(ToUtf8(e.key) + "=" + ToUtf8(e.values) + "@" + std::to_string(e.nextValue));
    }
    return seen;
  };
  const auto lookups = [&sets](detail::KeywordTable& table) {
    std::vector<std::string> seen;
    for (const auto& [key, value] : sets) seen.push_back(ToUtf8(table.FindKeywordValue(key)));
    return seen;
  };
  for (std::size_t k = 0; k < sets.size(); ++k) {
    detail::KeywordTable reference;
    for (std::size_t i = 0; i < k; ++i) reference.SetKeywordValue(sets[i].first, sets[i].second);
    const std::vector<std::string> before = entries(reference);
    for (long failAt = 0;; ++failAt) {
      SCOPED_TRACE("set " + std::to_string(k + 1) + ", allocation " + std::to_string(failAt));
      detail::KeywordTable table;
      for (std::size_t i = 0; i < k; ++i) table.SetKeywordValue(sets[i].first, sets[i].second);
      bool reached = false;
      {
        testing::FailingAllocation failing(failAt);
        try {
          table.SetKeywordValue(sets[k].first, sets[k].second);
        } catch (const std::bad_alloc&) {
        }
        reached = failing.Failed();
      }
      if (!reached) break;
      EXPECT_EQ(entries(table), before);
      detail::KeywordTable again;
      for (std::size_t i = 0; i <= k; ++i) again.SetKeywordValue(sets[i].first, sets[i].second);
      table.SetKeywordValue(sets[k].first, sets[k].second);
      EXPECT_EQ(entries(table), entries(again));
      EXPECT_EQ(lookups(table), lookups(again));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(AllocationSweep, ParseAndRepeatedQueries) {
  std::vector<String> message = {u"<?xml version=\"1.0\"?>", u"<JMF Version=\"1.3\">",
                                 u"  <!-- a comment -->", u"  <Response ReturnCode=\"0\""};
  message.push_back(u"            Type=\"Status\">");
  for (int i = 1; i <= 40; ++i) {
    message.push_back(u"    <Item ID=\"k" + testing::Number(i) + u"\" Name=\"n" +
                      testing::Number(i % 7) + u"\" Note=\"a &amp; b\">text &lt;" +
                      testing::Number(i) + u"<Limit Low=\"&lt;" + testing::Number(i) +
                      u"\"/> more</Item>");
  }
  message.push_back(u"  </Response>");
  message.push_back(u"</JMF>");

  std::vector<Step> steps;
  steps.push_back(Do("ClearInput", [](PELMXML& x) {
    x.ClearInput();
    return Result{};
  }));
  for (const String& line : message) {
    steps.push_back(Do("AddInput", [line](PELMXML& x) {
      x.AddInput(line);
      return Result{};
    }));
  }
  const auto parse = Do("Parse", [](PELMXML& x) {
    x.Parse();
    return Result{};
  });
  steps.push_back(parse);
  const auto search = [](String element, String attribute, std::int16_t nth,
                         std::optional<String> value) {
    return Do("GetNodePointer " + ToUtf8(element) + " " + ToUtf8(attribute), [=](PELMXML& x) {
      const Variant wanted = value ? Variant(*value) : Variant::Missing();
      return Number(x.GetNodePointer(0, 0, nth, element, attribute, wanted));
    });
  };
  // Repeated searches by value, so that they are answered from an index.
  for (const char16_t* id : {u"k1", u"k2", u"k17", u"k40", u"k41", u"k2"}) {
    steps.push_back(search(u"JMF.Response.Item", u"ID", 1, String(id)));
  }
  steps.push_back(search(u"*Item", u"Name", 3, String(u"n3")));
  steps.push_back(search(u"*Limit", u"", 5, std::nullopt));
  steps.push_back(search(u"*Item", u"{name}", 2, String(u"n1")));
  steps.push_back(Do("NodeValue", [](PELMXML& x) {
    return Result{x.NodeValue(0, 0, 4, u"*Limit", u"Low", Variant(u"none"))};
  }));
  steps.push_back(Do("NodeValue default", [](PELMXML& x) {
    return Result{x.NodeValue(0, 0, 1, u"*Item", u"Colour", Variant(u"none"))};
  }));
  steps.push_back(Do("NodeText", [](PELMXML& x) { return Result{x.NodeText(5)}; }));
  steps.push_back(Do("NodeText of the root", [](PELMXML& x) { return Result{x.NodeText(2)}; }));
  steps.push_back(Do("AttributeNames", [](PELMXML& x) {
    return Result{x.AttributeNames(0, 0, 1, u"JMF.Response", u"")};
  }));
  steps.push_back(Do("nested search", [](PELMXML& x) {
    std::int32_t begin = 0;
    std::int32_t end = 0;
    x.GetNodeBegEnd(x.GetNodePointer(0, 0, 9, u"*Item", u""), begin, end);
    return Number(std::int64_t{begin} * 100000 + end +
                  x.GetNodePointer(begin, end, 1, u"*Limit", u"Low", Variant(u"<9")));
  }));
  // A second message in the same object: what the searches kept must not answer for it.
  steps.push_back(Do("ClearInput", [](PELMXML& x) {
    x.ClearInput();
    return Result{};
  }));
  for (const char16_t* line : {u"<JMF>", u"<Item ID=\"k2\"/>", u"<Item ID=\"k1\"/>", u"</JMF>"}) {
    steps.push_back(Do("AddInput", [line](PELMXML& x) {
      x.AddInput(line);
      return Result{};
    }));
  }
  steps.push_back(parse);
  for (const char16_t* id : {u"k1", u"k2", u"k17"}) {
    steps.push_back(search(u"JMF.Item", u"ID", 1, String(id)));
  }
  steps.push_back(Do("GetNodeBegEnd outside", [](PELMXML& x) {
    std::int32_t begin = 0;
    std::int32_t end = 0;
    x.GetNodeBegEnd(99, begin, end);
    return Number(end);
  }));
  Sweep(Session(std::move(steps)));
}

TEST(AllocationSweep, BytesInAndOut) {
  // Two lines ending CR LF and LF, a byte order mark, characters of two to four bytes.
  const std::string message =
      "\xEF\xBB\xBF<JMF Note=\"caf\xC3\xA9 &amp; \xE2\x82\xAC\">\r\n"
      "  <Item ID=\"\xF0\x9F\x98\x80\" Name=\"a\"/><Item ID=\"b\"/>\n</JMF>\n";
  std::vector<Step> steps;
  const auto add = [&steps](std::string label, std::string bytes) {
    steps.push_back(Do(std::move(label), [bytes](PELMXML& x) {
      x.AddInputBytes(bytes);
      return Result{};
    }));
  };
  add("AddInputBytes", message);
  add("AddInputBytes malformed", "<Item ID=\"x\"/>\n<Item ID=\"\xC3\x28\"/>\n");
  steps.push_back(Do("Parse", [](PELMXML& x) {
    x.Parse();
    return Result{};
  }));
  steps.push_back(
      Do("NodeValue", [](PELMXML& x) { return Result{x.NodeValue(0, 0, 1, u"JMF", u"Note")}; }));
  steps.push_back(Do("GetNodePointer", [](PELMXML& x) {
    return Number(x.GetNodePointer(0, 0, 1, u"*Item", u"ID", Variant(u"b")));
  }));
  const std::string file = ::testing::TempDir() + "allocation_sweep_message.xml";
  std::ofstream(file, std::ios::binary) << message;
  steps.push_back(Do("AddInputFile", [file](PELMXML& x) {
    x.AddInputFile(file);
    return Result{};
  }));
  steps.push_back(Do("Parse", [](PELMXML& x) {
    x.Parse();
    return Result{};
  }));
  steps.push_back(Set(u"Item.ID", u"\U0001F600|b"));
  steps.push_back(Set(u"JMF.Note", u"caf\u00e9 & \u20ac"));
  steps.push_back(Build(u"", {u"<JMF [Note=]>", u"BODY", u"</JMF>"}));
  steps.push_back(Build(u"BODY", {u"  <Item [ID=]/>", u"  <Item [ID=]/>"}));
  steps.push_back(Do("MessageBytes", [](PELMXML& x) { return Result{x.MessageBytes()}; }));
  steps.push_back(Do("MessageText", [](PELMXML& x) { return Result{x.MessageText()}; }));
  Sweep(Session(std::move(steps)));
}

}  // namespace
}  // namespace pelm
