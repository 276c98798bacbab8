/*
 * PDFDateText must give the local wall time in PDF date form, with the UTC offset in force at that
 * very instant, so one zone yields different offsets in winter and summer. LocalUtcOffsetMinutes
 * gives that offset in minutes east of UTC. Each case switches the process time zone through
 * ScopedTimeZone, which restores TZ when its loop pass or block ends.
 */
#include "pdf/content/pdf_date.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace veltrane::pdf {
namespace {

class ScopedTimeZone {
 public:
  // The old TZ is copied before setenv overwrites it, so the destructor can restore it, or unset
  // it if there was none. tzset makes the C library reread the variable each time.
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old, hadOld_ = true;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (hadOld_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string old_;
  bool hadOld_ = false;
};

// 2024-01-31 12:00:00 UTC and 2024-07-01 12:00:00 UTC (daylight saving in the north).
constexpr std::time_t kWinter = 1706702400;
constexpr std::time_t kSummer = 1719835200;

TEST(PDFDate, CarriesTheZoneOffsetOfTheInstant) {
  struct Case {
    const char* tz;
    std::time_t when;
    const char* expected;
  } cases[] = {
      {"UTC", kWinter, "D:20240131120000Z"},
      {"America/New_York", kWinter, "D:20240131070000-05'00'"},
      {"America/New_York", kSummer, "D:20240701080000-04'00'"},
      {"Europe/Berlin", kWinter, "D:20240131130000+01'00'"},
      {"Europe/Berlin", kSummer, "D:20240701140000+02'00'"},
      {"Asia/Kolkata", kWinter, "D:20240131173000+05'30'"},
      {"America/St_Johns", kWinter, "D:20240131083000-03'30'"},
  };
  for (const auto& c : cases) {
    ScopedTimeZone zone(c.tz);
    EXPECT_EQ(PDFDateText(c.when), c.expected) << c.tz;
  }
}

TEST(PDFDate, OffsetMinutesFollowTheZone) {
  {
    ScopedTimeZone zone("Asia/Kolkata");
    EXPECT_EQ(LocalUtcOffsetMinutes(kWinter), 330);
  }
  {
    ScopedTimeZone zone("America/New_York");
    EXPECT_EQ(LocalUtcOffsetMinutes(kWinter), -300);
  }
}

}  // namespace
}  // namespace veltrane::pdf
