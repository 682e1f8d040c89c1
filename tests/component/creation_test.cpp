#include <pelmxml/pelmxml.hpp>

#include <gtest/gtest.h>

#include "support/fails_with.hpp"
#include "support/fixed_clock.hpp"

#include <memory>

namespace pelm {
namespace {

TEST(Creation, NewObjectHasAnEmptyMessage) {
  PELMXML object;
  EXPECT_EQ(object.MessageLineCount(), 0);
  EXPECT_EQ(object.MessageLine(1), u"");
  EXPECT_EQ(object.MessageLine(0), u"");
  for (std::int16_t n : {std::int16_t{-32768}, std::int16_t{-1}, std::int16_t{32767}}) {
    EXPECT_EQ(object.MessageLine(n), u"") << n;
  }
  object.ClearOutput();
  EXPECT_EQ(object.MessageLineCount(), 0);
}

// The clock is read by the operations that stamp a message, never by creation or clearing.
class CountingClock final : public Clock {
 public:
  DateTime LocalNow() const override {
    ++reads;
    return {2010, 3, 15, 14, 5, 9};
  }
  TimeZoneInfo TimeZone() const override {
    ++reads;
    return {1, 300, 0, -60};
  }
  mutable int reads = 0;
};

TEST(Creation, NeitherCreationNorClearingReadsTheClock) {
  const auto clock = std::make_shared<CountingClock>();
  {
    PELMXML object(clock);
    object.ClearOutput();
    object.ClearKeywordTable();
    object.ClearInput();
  }
  EXPECT_EQ(clock->reads, 0);
  EXPECT_EQ(clock.use_count(), 1);  // released with the object
}

TEST(Creation, NeedsAClock) {
  EXPECT_TRUE(testing::FailsWith(ErrorKind::InvalidArgument, [] { PELMXML object(nullptr); }));
  EXPECT_TRUE(testing::FailsWith(ErrorKind::InvalidArgument,
                                 [] { PELMXML object{std::shared_ptr<const Clock>()}; }));
}

// An object that has taken in and built a message, for the side-by-side checks below.
void Load(PELMXML& object) {
  object.AddInput(u"<JMF>");
  object.AddInput(u"<Query ID=\"Q1\"/></JMF>");
  object.Parse();
  object.SetKeywordValue(u"A.v", u"mine");
  object.Build(u"", StringArray::Lines({u"<A [v=]>"}));
}

TEST(Lifecycle, ObjectsSideBySideShareNothing) {
  const auto clock = std::make_shared<testing::FixedClock>();
  auto loaded = std::make_unique<PELMXML>(clock);
  Load(*loaded);
  ASSERT_EQ(loaded->NodeCount(), 2);

  // A new object sees nothing of the loaded one: no nodes, no node slots, no lines, no keywords.
  PELMXML fresh(clock);
  EXPECT_EQ(fresh.NodeCount(), 0);
  EXPECT_EQ(fresh.NodeSlotCount(), 0);
  EXPECT_EQ(fresh.GetNodePointer(0, 0, 1, u"*Query", u""), 0);
  std::int32_t beg = 0, end = 0;
  for (std::int32_t ptr : {0, 1, -1}) {
    EXPECT_TRUE(testing::FailsWith(ErrorKind::Index, [&] { fresh.GetNodeBegEnd(ptr, beg, end); }))
        << ptr;
  }
  EXPECT_EQ(fresh.MessageLineCount(), 0);

  // Changing one leaves the other as it was.
  fresh.AddInput(u"<Other/>");
  fresh.Parse();
  fresh.Build(u"", StringArray::Lines({u"<A [v=] x>"}));
  EXPECT_EQ(fresh.MessageLine(2), u"<A x>\r\n");
  EXPECT_EQ(loaded->GetNodePointer(0, 0, 1, u"*Query", u""), 2);
  EXPECT_EQ(loaded->NodeValue(0, 0, 1, u"*Query", u"ID"), u"Q1");
  EXPECT_EQ(loaded->MessageLine(2), u"<A v=\"mine\">\r\n");
  EXPECT_EQ(loaded->MessageLineCount(), 2);

  // Releasing a loaded object leaves the other one working.
  loaded.reset();
  EXPECT_EQ(fresh.GetNodePointer(0, 0, 1, u"Other", u""), 1);
  EXPECT_EQ(fresh.MessageLineCount(), 2);
}

// Each clearing operation resets its own area alone, and Parse rebuilds only the node table.
TEST(Lifecycle, EachClearingOperationResetsItsOwnAreaAlone) {
  struct Case {
    const char* label;
    void (*call)(PELMXML&);
    bool input, keywords, output;
  };
  const Case cases[] = {
      {"ClearInput", [](PELMXML& o) { o.ClearInput(); }, false, true, true},
      {"ClearKeywordTable", [](PELMXML& o) { o.ClearKeywordTable(); }, true, false, true},
      {"ClearOutput", [](PELMXML& o) { o.ClearOutput(); }, true, true, false},
      {"Parse", [](PELMXML& o) { o.Parse(); }, true, true, true},
  };
  const auto clock = std::make_shared<testing::FixedClock>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PELMXML object(clock);
    object.AddInput(u"<JMF>");
    object.AddInput(u"<Query ID=\"Q1\"/></JMF>");
    object.Parse();
    object.SetKeywordValue(u"A.v", u"first|second");
    object.Build(u"", StringArray::Lines({u"<A [v=]>"}));

    c.call(object);
    EXPECT_EQ(object.MessageLineCount(), c.output ? 2 : 0);
    EXPECT_EQ(object.NodeCount(), 2);
    if (c.input) {
      EXPECT_EQ(object.NodeValue(0, 0, 1, u"*Query", u"ID"), u"Q1");
    } else {
      EXPECT_TRUE(testing::FailsWith(ErrorKind::Index,
                                     [&] { object.NodeValue(0, 0, 1, u"*Query", u"ID"); }));
    }
    // A kept keyword hands out its next value.
    object.Build(u"", StringArray::Lines({u"<A [v=]>"}));
    EXPECT_EQ(object.MessageLine(2), c.keywords ? u"<A v=\"second\">\r\n" : u"<A>\r\n");
  }
}

TEST(Lifecycle, AFailedCallLeavesTheObjectUsable) {
  PELMXML object(std::make_shared<testing::FixedClock>());
  std::int32_t beg = 0, end = 0;
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Index, [&] { object.GetNodeBegEnd(1, beg, end); }));
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Index, [&] { object.Build(u"", StringArray()); }));
  EXPECT_TRUE(testing::FailsWith(ErrorKind::InvalidArgument, [&] {
    object.Build(u"", StringArray::Lines({u"ok", u"[x=]"}));
  }));
  // The failed Build kept its declaration line and its first line.
  EXPECT_EQ(object.MessageLineCount(), 2);
  Load(object);
  object.GetNodeBegEnd(1, beg, end);
  EXPECT_EQ(beg, 1);
  EXPECT_EQ(end, 2);
  EXPECT_EQ(object.MessageLine(2), u"<A v=\"mine\">\r\n");
}

}  // namespace
}  // namespace pelm
