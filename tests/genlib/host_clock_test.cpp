/*
 * Checks the host clock against the C library's time zone rules by switching the process zone
 * through TZ. A moment is turned into a local date and a zone record, both are formatted into a
 * stamp, and the stamp or the sum of local time and offset must lead back to that moment. Fixed
 * moments cover known zones, a sweep covers twelve years of offset changes, and the last test
 * reads the running clock. The zone is process-wide state, so it has to be set before any
 * conversion and stay set until the checks are done.
 */
#include <pelmxml/genlib.hpp>

#include "genlib/host_clock.hpp"

#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace pelm {
namespace {

// Sets TZ for the life of the object and restores the setting before it.
class ZoneSetting {
 public:
  explicit ZoneSetting(const char* zone) {
    // The old value is copied before setenv runs, because the pointer from getenv may not survive
    // a change of the variable.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    // tzset makes the C library take up the new TZ value; localtime_r, for one, need not look at
    // the variable again by itself.
    tzset();
  }
  ~ZoneSetting() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ZoneSetting(const ZoneSetting&) = delete;
  ZoneSetting& operator=(const ZoneSetting&) = delete;

 private:
  // Empty means TZ was not set at all, which the destructor restores with unsetenv; a variable set
  // to an empty text is a different state.
  std::optional<std::string> old_;
};

// Seconds since 1970 of a civil date and time read as UTC.
std::time_t AsUtc(const DateTime& d) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0, so January 2026 is stored as 126 and 0.
  tm.tm_year = d.year - 1900, tm.tm_mon = d.month - 1, tm.tm_mday = d.day;
  tm.tm_hour = d.hour, tm.tm_min = d.minute, tm.tm_sec = d.second;
  return timegm(&tm);
}

std::time_t Utc(int year, int month, int day, int hour, int minute) {
  return AsUtc({year, month, day, hour, minute, 0});
}

const Variant kDatePattern(u"yyyy-mm-ddThh:mm:ss");
const Variant kZonePattern(u"hh:mm");

void ExpectZone(const TimeZoneInfo& actual, const TimeZoneInfo& expected) {
  EXPECT_EQ(actual.answer, expected.answer);
  EXPECT_EQ(actual.Bias, expected.Bias);
  EXPECT_EQ(actual.StandardBias, expected.StandardBias);
  EXPECT_EQ(actual.DaylightBias, expected.DaylightBias);
}

TEST(HostClock, AnswersLikeTheWindowsZoneQueryAtAGivenMoment) {
  const struct {
    const char* zone;
    std::time_t moment;
    // The order is answer, Bias, StandardBias, DaylightBias. Biases are minutes to add to local
    // time to reach UTC, so zones east of it are negative. Answer 1 selects the standard bias, 2
    // the daylight bias, 0 neither. New York in July is 300 - 60 = 240 minutes, which the stamp
    // writes with the opposite sign as -04:00.
    TimeZoneInfo info;
    const char16_t* stamp;
  } rows[] = {
      {"UTC", Utc(2026, 1, 15, 12, 0), {0, 0, 0, 0}, u"2026-01-15T12:00:00-00:00"},
      {"Asia/Kolkata", Utc(2026, 7, 15, 12, 0), {0, -330, 0, 0}, u"2026-07-15T17:30:00+05:30"},
      {"Asia/Tokyo", Utc(2026, 12, 31, 20, 0), {0, -540, 0, 0}, u"2027-01-01T05:00:00+09:00"},
      {"America/New_York", Utc(2026, 1, 15, 12, 0), {1, 300, 0, -60}, u"2026-01-15T07:00:00-05:00"},
      {"America/New_York", Utc(2026, 7, 15, 12, 0), {2, 300, 0, -60}, u"2026-07-15T08:00:00-04:00"},
      // Daylight time lasts more than half the year: both halves can be daylight time.
      {"America/New_York", Utc(2026, 4, 5, 12, 0), {2, 300, 0, -60}, u"2026-04-05T08:00:00-04:00"},
      {"America/New_York",
       Utc(2026, 10, 30, 12, 0),
       {2, 300, 0, -60},
       u"2026-10-30T08:00:00-04:00"},
      {"Australia/Sydney", Utc(2026, 1, 15, 0, 0), {2, -600, 0, -60}, u"2026-01-15T11:00:00+11:00"},
      {"Australia/Sydney", Utc(2026, 7, 15, 0, 0), {1, -600, 0, -60}, u"2026-07-15T10:00:00+10:00"},
      {"Australia/Lord_Howe",
       Utc(2026, 1, 15, 0, 0),
       {2, -630, 0, -30},
       u"2026-01-15T11:00:00+11:00"},
      {"EST5EDT,M3.2.0,M11.1.0",
       Utc(2026, 7, 15, 12, 0),
       {2, 300, 0, -60},
       u"2026-07-15T08:00:00-04:00"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.zone) + " at " + std::to_string(row.moment));
    // Must come before the two conversions below, and its destructor puts the old zone back before
    // the next row.
    const ZoneSetting setting(row.zone);
    const TimeZoneInfo info = detail::TimeZoneAt(row.moment);
    ExpectZone(info, row.info);
    EXPECT_EQ(
        GenLib::ZonedTimeStamp(detail::LocalDateAt(row.moment), kDatePattern, kZonePattern, info),
        Variant(row.stamp));
  }
}

// Local time plus the offset is the moment itself, on either side of every change of offset.
TEST(HostClock, StampNamesTheMomentThroughTheYear) {
  for (const char* zone : {"America/New_York", "Europe/Berlin", "Australia/Sydney", "Asia/Kolkata",
                           "America/Sao_Paulo", "Pacific/Chatham"}) {
    SCOPED_TRACE(zone);
    const ZoneSetting setting(zone);
    // The step is 6 hours 7 minutes, so four steps overshoot a day by 28 minutes and the samples
    // drift through the hours instead of hitting the same local times.
    for (std::time_t moment = Utc(2015, 1, 1, 0, 0); moment < Utc(2027, 1, 1, 0, 0);
         moment += 6 * 3600 + 7 * 60) {
      const TimeZoneInfo info = detail::TimeZoneAt(moment);
      // Sydney in January gives -600 - 60 = -660, so 11 hours are taken off the local time below
      // to get UTC.
      const int offset = info.Bias + (info.answer == 1   ? info.StandardBias
                                      : info.answer == 2 ? info.DaylightBias
                                                         : 0);
      ASSERT_EQ(AsUtc(detail::LocalDateAt(moment)) + offset * 60, moment) << moment;
    }
  }
}

TEST(HostClock, GivesTheLocalTimeAndOffsetNow) {
  for (const char* zone : {"UTC", "Asia/Kolkata", "America/New_York"}) {
    SCOPED_TRACE(zone);
    const ZoneSetting setting(zone);
    const auto clock = HostClock();
    // The two clock readings around the calls bracket the moment the stamp names, so the test
    // holds even when a second passes in between.
    const std::time_t before = std::time(nullptr);
    const DateTime local = clock->LocalNow();
    const TimeZoneInfo info = clock->TimeZone();
    // No zone is passed here, so the offset parsed below does not come from the info read above.
    const String stamp = ToText(GenLib::ZonedTimeStamp(local, kDatePattern, kZonePattern));
    const std::time_t after = std::time(nullptr);

    // Stops the test before the fixed indexes below could run past the text: 19 characters of date
    // and time, then six such as +05:30.
    ASSERT_EQ(stamp.size(), 25u);
    // A stamp ahead of UTC needs its offset subtracted: +05:30 becomes -330 minutes.
    const int sign = stamp[19] == u'+' ? -1 : 1;
    const int offset = sign * (((stamp[20] - u'0') * 10 + (stamp[21] - u'0')) * 60 +
                               (stamp[23] - u'0') * 10 + (stamp[24] - u'0'));
    const std::time_t named = AsUtc(local) + offset * 60;
    EXPECT_GE(named, before);
    EXPECT_LE(named, after);
    if (std::string(zone) == "America/New_York") {
      EXPECT_EQ(info.Bias, 300);
      EXPECT_EQ(info.DaylightBias, -60);
      // Either answer is right, depending on the season in which the test runs.
      EXPECT_TRUE(info.answer == 1 || info.answer == 2) << info.answer;
    } else {
      EXPECT_EQ(info.answer, 0);
      EXPECT_EQ(info.Bias, std::string(zone) == "UTC" ? 0 : -330);
    }
  }
}

}  // namespace
}  // namespace pelm

#endif
