#include <pelmxml/pelmxml.hpp>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace pelm
