// A job's settings are copied when it starts: what the options dialog stores afterwards reaches
// the next job only.
#include "app/settings_snapshot.h"

#include "platform/registry.h"
#include "postprocess/page_number.h"
#include "tests/platform/home_fixture.h"

namespace veltrane::app {
namespace {

class SettingsSnapshotTest : public testing::TempHome {};

TEST_F(SettingsSnapshotTest, ChangesAfterTheStartDoNotReachTheRunningJob) {
  settings::ApplicationSettings live;
  live.security.hTimeout = 120;
  live.app.PLayoutPageNum = 4;
  live.merge.olOpenZoom = 2;
  live.merge.olOpenZoomValue = -1;  // derived by an earlier job
  {
    postprocess::TPageNumber numbers;
    numbers.Enabled = true;
    numbers.Prefix = "p. ";
    ASSERT_TRUE(numbers.SaveToRegistry());
  }
  SettingsSnapshot job(live);

  // The options dialog stores new values while the job runs.
  {
    auto lock = LockSettingsForChange();
    live.security.hTimeout = 600;
    live.app.PLayoutPageNum = 9;
    postprocess::TPageNumber numbers;
    numbers.Enabled = false;
    ASSERT_TRUE(numbers.SaveToRegistry());
  }
  EXPECT_EQ(job.settings.security.hTimeout, 120);
  EXPECT_EQ(job.settings.app.PLayoutPageNum, 4);
  EXPECT_EQ(job.settings.merge.olOpenZoom, 2);
  EXPECT_EQ(job.settings.merge.olOpenZoomValue, std::numeric_limits<int32_t>::max());  // derived anew
  ASSERT_TRUE(job.output.has_value());
  EXPECT_TRUE(job.output->page_number.Enabled);
  EXPECT_EQ(job.output->page_number.Prefix, "p. ");

  SettingsSnapshot next(live);
  EXPECT_EQ(next.settings.security.hTimeout, 600);
  EXPECT_FALSE(next.output->page_number.Enabled);
  // A copy is never the program's instance, and never saves itself.
  EXPECT_EQ(settings::CurrentSettings(), &live);
}

TEST_F(SettingsSnapshotTest, ACopyLeavesTheRegistryAlone) {
  {
    settings::ApplicationSettings live;
    live.security.hTimeout = 90;
    { SettingsSnapshot job(live); }
    platform::Registry reg(platform::Hive::CurrentUser);
    if (reg.OpenKeyReadOnly(settings::kSettingsKey)) {
      EXPECT_FALSE(reg.ReadDWord("hTimeout").has_value());
    }
  }
}

}  // namespace
}  // namespace veltrane::app
