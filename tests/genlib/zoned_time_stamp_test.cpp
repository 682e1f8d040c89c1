/*
 * Checks how ZonedTimeStamp writes a given date and time and appends a zone offset worked out from
 * a TimeZoneInfo. The answer field selects which biases are summed, the sum must fit 16 bits, and
 * its sign is turned around in the text. The tests go through the offsets, the overflow limits,
 * patterns left out or refused, and a long comparison with strftime.
 */
#include <pelmxml/genlib.hpp>

#include <gtest/gtest.h>

#include "support/fails_with.hpp"

#include <cstdint>
#include <ctime>
#include <limits>
#include <string>

namespace pelm::GenLib {
namespace {

const Variant kDatePattern(u"yyyy-mm-ddThh:mm:ss");
const Variant kZonePattern(u"hh:mm");
constexpr DateTime kDate{2010, 3, 15, 14, 5, 9};

TEST(ZonedTimeStamp, WritesTheGivenTimeWithTheZoneOffset) {
  // The fields are answer, Bias, StandardBias and DaylightBias, in minutes. Answer 1 adds the
  // standard bias and 2 the daylight one: 300 - 60 = 240 gives "-04:00". Answer 0 takes Bias
  // alone, and other answers count as zero. Only a negative sum gets '+', so zero is written
  // "-00:00". Hours wrap at 24: 1500 minutes are 25 hours, written 01, and 32768 minutes are 546
  // hours and 8 minutes, written 18:08.
  const struct {
    TimeZoneInfo zone;
    const char16_t* suffix;
  } rows[] = {
      {{1, 300, 0, -60}, u"-05:00"},
      {{2, 300, 0, -60}, u"-04:00"},
      {{1, -60, 0, -60}, u"+01:00"},
      {{2, -60, 0, -60}, u"+02:00"},
      {{1, -330, 0, 0}, u"+05:30"},
      {{1, -600, 0, -60}, u"+10:00"},
      {{2, -720, 0, -60}, u"+13:00"},
      {{1, 600, 0, 0}, u"-10:00"},
      {{0, -540, 0, 0}, u"+09:00"},  // no daylight saving time: the bias holds
      {{1, 0, 0, -60}, u"-00:00"},
      {{0, 300, 0, -60}, u"-05:00"},
      {{1, 300, 60, -60}, u"-06:00"},
      {{-1, -540, 0, 0}, u"-00:00"},  // a failed query counts as UTC
      {{3, 300, 0, -60}, u"-00:00"},
      {{1, 1500, 0, 0}, u"-01:00"},  // hours of a time of day
      {{1, -32768, 0, 0}, u"+18:08"},
  };
  for (const auto& row : rows) {
    const TimeZoneInfo& z = row.zone;
    SCOPED_TRACE(std::to_string(z.answer) + " " + std::to_string(z.Bias) + " " +
                 std::to_string(z.StandardBias) + " " + std::to_string(z.DaylightBias));
    EXPECT_EQ(ZonedTimeStamp(kDate, kDatePattern, kZonePattern, z),
              Variant(u"2010-03-15T14:05:09" + String(row.suffix)));
  }
}

TEST(ZonedTimeStamp, TakesItsPatternsInUtf8) {
  const Variant stamp = ZonedTimeStamp(kDate, "yyyy-mm-ddThh:mm:ss", "hh:mm", {1, -330, 0, 0});
  EXPECT_EQ(stamp.AsUtf8(), "2010-03-15T14:05:09+05:30");
}

TEST(ZonedTimeStamp, BiasSumsOutside16BitsOverflow) {
  // The first two sums are one step outside the range, 32768 and -32769, and the third needs no
  // addition at all. The last two would also overflow a 32-bit sum, so the addition itself must
  // not wrap back into range.
  const TimeZoneInfo failing[] = {
      {1, 32767, 1, 0},
      {2, -32768, 0, -1},
      {0, 40000, 0, 0},
      {1, std::numeric_limits<std::int32_t>::max(), 1, 0},
      {2, std::numeric_limits<std::int32_t>::min(), 0, -1},
  };
  for (const TimeZoneInfo& zone : failing) {
    SCOPED_TRACE(std::to_string(zone.answer) + " " + std::to_string(zone.Bias));
    EXPECT_TRUE(testing::FailsWith(
        ErrorKind::Overflow, [&] { ZonedTimeStamp(kDate, kDatePattern, kZonePattern, zone); }));
    // The sum is checked even when both patterns are left out and no offset would be written.
    EXPECT_TRUE(testing::FailsWith(ErrorKind::Overflow, [&] {
      ZonedTimeStamp(kDate, Variant::Missing(), Variant::Missing(), zone);
    }));
    // The offset comes first: a pattern that cannot be written is not reached.
    EXPECT_TRUE(testing::FailsWith(ErrorKind::Overflow, [&] {
      ZonedTimeStamp(kDate, Variant(u"yyyy"), Variant(u"mm"), zone);
    }));
  }
  // Only the biases the answer names are added.
  EXPECT_EQ(ZonedTimeStamp(kDate, kDatePattern, kZonePattern, {1, 32767, 0, 1}),
            Variant(u"2010-03-15T14:05:09-18:07"));
  // Answer 7 uses none of the biases, so values that would overflow do no harm.
  EXPECT_EQ(ZonedTimeStamp(kDate, kDatePattern, kZonePattern, {7, 40000, 40000, 40000}),
            Variant(u"2010-03-15T14:05:09-00:00"));
}

TEST(ZonedTimeStamp, LeftOutPatterns) {
  const TimeZoneInfo zone{1, 300, 0, -60};
  // Without a zone pattern the text ends after the date, with no offset.
  EXPECT_EQ(ZonedTimeStamp(kDate, kDatePattern, Variant::Missing(), zone),
            Variant(u"2010-03-15T14:05:09"));
  // Without a date pattern the result is a Date and not text, and a zone pattern given along with
  // it has no effect.
  for (const Variant& zonePattern : {Variant::Missing(), kZonePattern}) {
    const Variant date = ZonedTimeStamp(kDate, Variant::Missing(), zonePattern, zone);
    ASSERT_EQ(date.type(), Variant::Type::Date);
    EXPECT_EQ(date.AsDate(), kDate);
  }
}

TEST(ZonedTimeStamp, WritesOnlyItsTwoPatterns) {
  const TimeZoneInfo zone{1, -330, 0, 0};
  // The time pattern is also accepted in the date's place and then writes the time of day.
  EXPECT_EQ(ZonedTimeStamp(kDate, kZonePattern, kZonePattern, zone), Variant(u"14:05+05:30"));
  // A year below 1000 is padded to four digits.
  EXPECT_EQ(ZonedTimeStamp({999, 1, 2, 3, 4, 5}, kDatePattern, Variant::Missing(), zone),
            Variant(u"0999-01-02T03:04:05"));
  // Patterns are matched exactly, case included. An empty text, a number and Null are errors in
  // either place; only Missing counts as left out.
  for (const Variant& pattern : {Variant(u"yyyy-mm-dd"), Variant(u"YYYY-MM-DDTHH:MM:SS"),
                                 Variant(u""), Variant(std::int16_t{5}), Variant::Null()}) {
    SCOPED_TRACE(static_cast<int>(pattern.type()));
    EXPECT_TRUE(testing::FailsWith(ErrorKind::Conversion,
                                   [&] { ZonedTimeStamp(kDate, pattern, kZonePattern, zone); }));
    EXPECT_TRUE(testing::FailsWith(ErrorKind::Conversion,
                                   [&] { ZonedTimeStamp(kDate, kDatePattern, pattern, zone); }));
  }
}

// Both patterns written for moments from 1970 to 2100 read as the C library writes them.
TEST(ZonedTimeStamp, DateTextMatchesTheCLibrary) {
  const TimeZoneInfo utc{0, 0, 0, 0};
  // The step is one day, 5 hours, 5 minutes and 29 seconds, so the time of day shifts along with
  // the date. The end lies past the 32-bit range, so the loop needs a wider time_t.
  for (std::time_t moment = 0; moment < 4102444800; moment += 104729) {
    std::tm tm{};
    // gmtime returns a pointer to storage that later calls may overwrite, so the result is copied
    // at once.
    tm = *std::gmtime(&moment);
    // tm counts years from 1900 and months from 0, DateTime from year 0 and month 1.
    const DateTime date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                        tm.tm_hour,        tm.tm_min,     tm.tm_sec};
    // The longest texts need 26 and 6 characters with their closing zero.
    char full[32], time[8];
    std::strftime(full, sizeof full, "%Y-%m-%dT%H:%M:%S-00:00", &tm);
    std::strftime(time, sizeof time, "%H:%M", &tm);
    ASSERT_EQ(ZonedTimeStamp(date, kDatePattern, kZonePattern, utc), Variant(FromUtf8(full)));
    ASSERT_EQ(ZonedTimeStamp(date, kZonePattern, Variant::Missing(), utc), Variant(FromUtf8(time)));
  }
}

}  // namespace
}  // namespace pelm::GenLib
