// The batch and merge runs over the job list, with the word processor substituted.
#include "app/batch_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "settings/language.h"
#include "tests/app/fake_converter.h"

namespace fs = std::filesystem;
using namespace veltrane::app;
using veltrane::settings::LangString;
using veltrane::testing::FakeConverter;
using veltrane::testing::Read;

namespace {

// Records each observer callback as a line of text, so tests can compare the order of callbacks.
// It also checks that a job already shows kIconConverting when JobStarted is called.
class RecordingObserver : public BatchObserver {
 public:
  std::vector<std::string> events;
  BatchSummary summary;
  bool throw_on_start = false;

  void JobStarted(std::size_t row, const Job& job) override {
    events.push_back("started " + std::to_string(row));
    EXPECT_EQ(job.Icon, kIconConverting);
    // Throws from inside the run's own callback. RunFinishedIsSentAfterAFailureOutsideTheJobs uses
    // this to show that the run survives it.
    if (throw_on_start) throw std::runtime_error("the owner failed");
  }
  void JobFinished(std::size_t row, const Job& job) override {
    // The event holds the row, the icon as a number and the status text.
    events.push_back("finished " + std::to_string(row) + " " + std::to_string(job.Icon) + " " + job.JobStatus);
  }
  void Progress(std::size_t done, std::size_t total) override {
    events.push_back("progress " + std::to_string(done) + "/" + std::to_string(total));
  }
  void RunFinished(const BatchSummary& s) override {
    events.push_back("run finished");
    // The summary is copied so the test can read it after the run has returned.
    summary = s;
  }
};

class BatchRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vel_batch_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "out");
    setenv("VELTRANE_HOME", (dir_ / "home").c_str(), 1);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    unsetenv("VELTRANE_HOME");
  }
  // Writes each document under in/, creating subfolders such as "sub", with its own name as
  // content, and adds it to the list. The ASSERT ends only this helper, not the test.
  void Add(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      const fs::path p = dir_ / "in" / n;
      fs::create_directories(p.parent_path());
      std::ofstream(p) << n;
      ASSERT_TRUE(list_.AddJob(p.string()));
    }
  }
  // Runs the whole list on the calling thread. Every run must call the converter's Finish exactly
  // once and end with RunFinished.
  BatchSummary RunAll(BatchOptions options) {
    BatchRun run(list_, converter_, observer_, std::move(options));
    run.Run();
    EXPECT_EQ(converter_.finished, 1);
    EXPECT_EQ(observer_.events.back(), "run finished");
    return observer_.summary;
  }

  fs::path dir_;
  JobList list_;
  FakeConverter converter_;
  RecordingObserver observer_;
};

TEST_F(BatchRunTest, EachJobEndsConvertedOrFailedWithItsOwnReason) {
  // The five rows fail or convert in different ways. broken.doc does not open, notes.pdf is
  // refused as an unsupported type, and d.doc converts but processing d.pdf fails ("d" + ".pdf"
  // matches in FakeConverter).
  Add({"a.docx", "broken.doc", "c.rtf", "notes.pdf", "d.doc"});
  converter_.unopenable = {"broken.doc"};
  converter_.failing_postprocess = {"d"};
  // The options are the output folder and an empty merge target, which means no merge.
  const auto summary = RunAll({dir_ / "out", {}});

  const std::vector<std::pair<int, std::string>> want = {{kIconConverted, LangString(113)},
                                                         {kIconFailed, LangString(118)},
                                                         {kIconConverted, LangString(113)},
                                                         {kIconFailed, "Failed: the document type is not supported"},
                                                         {kIconFailed, "Failed: cannot save the processed PDF"}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(list_.Row(i).Icon, want[i].first) << i;
    EXPECT_EQ(list_.Row(i).JobStatus, want[i].second) << i;
    // Every row counts as run, whether it failed or converted.
    EXPECT_TRUE(list_.Row(i).HasRun()) << i;
  }
  // The output path is the output folder plus the document's stem with ".pdf".
  EXPECT_EQ(list_.Row(0).JobOutputPath, (dir_ / "out" / "a.pdf").string());
  EXPECT_EQ(Read(dir_ / "out" / "a.pdf"), "pdf of a.docx;processed");
  // FakeConverter writes nothing for a document that does not open, so no output file is left
  // behind.
  EXPECT_FALSE(fs::exists(dir_ / "out" / "broken.pdf"));
  // Both an unsupported type and a failure in processing count as failed: 2 converted plus 3
  // failed makes the 5 rows.
  EXPECT_EQ(summary.converted, 2u);
  EXPECT_EQ(summary.failed, 3u);
  EXPECT_FALSE(summary.AllConverted());
  EXPECT_EQ(observer_.events.front(), "started 0");
  // The "3" is kIconConverted printed as a number, since row 0 ends with that icon.
  EXPECT_EQ(observer_.events[1], "finished 0 3 " + LangString(113));
  EXPECT_EQ(observer_.events[2], "progress 1/5");
  // Each job sends started, finished and progress, and the run sends one RunFinished at the end: 5
  // × 3 + 1 = 16 events.
  EXPECT_EQ(observer_.events.size(), 5u * 3 + 1);

  // A second run replaces each row's output path and finish time.
  converter_.unopenable.clear();
  converter_.failing_postprocess.clear();
  observer_.events.clear();
  // This is reset because RunAll expects exactly one Finish per run.
  converter_.finished = 0;
  EXPECT_FALSE(RunAll({dir_ / "out", {}}).AllConverted());  // notes.pdf stays unsupported
  EXPECT_EQ(list_.Row(1).Icon, kIconConverted);
}

TEST_F(BatchRunTest, EqualOutputNamesInOneRunGetNumbers) {
  // a.doc, a.docx and sub/a.doc all want "a.pdf". "a (2).rtf" wants "a (2).pdf", which this run
  // has already given to a.docx.
  Add({"a.doc", "a.docx", "sub/a.doc", "a (2).rtf"});
  EXPECT_TRUE(RunAll({dir_ / "out", {}}).AllConverted());
  // Each job adds a convert call and a postprocess call, so the convert calls sit at indexes 0, 2,
  // 4 and 6.
  EXPECT_EQ(converter_.calls[0], "convert a.doc -> a.pdf");
  EXPECT_EQ(converter_.calls[2], "convert a.docx -> a (2).pdf");
  EXPECT_EQ(converter_.calls[4], "convert a.doc -> a (3).pdf");
  // A taken name gets " (2)" added to its own stem. So "a (2).rtf" becomes "a (2) (2).pdf"; the
  // counter of the "a" names is not advanced.
  EXPECT_EQ(converter_.calls[6], "convert a (2).rtf -> a (2) (2).pdf");
  // a (2).pdf still holds a.docx's output, so no later job overwrote a name already handed out.
  EXPECT_EQ(Read(dir_ / "out" / "a (2).pdf"), "pdf of a.docx;processed");
}

TEST_F(BatchRunTest, CancelDuringSecondJobOnTheWorkerThread) {
  Add({"one.doc", "two.doc", "three.doc"});
  converter_.blocks = "two.doc";
  BatchRun run(list_, converter_, observer_, {dir_ / "out", {}});
  // Start runs the list on a worker thread. The test waits until two.doc is inside Convert, so
  // that Cancel arrives in the middle of the second job.
  run.Start();
  while (!converter_.started_blocking) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  run.Cancel();
  // Wait returns only after the worker has ended and RunFinished has been sent.
  run.Wait();
  EXPECT_EQ(list_.Row(0).Icon, kIconConverted);
  // The job that was cut off gets status 116 and the failed icon, and it counts as run.
  EXPECT_EQ(list_.Row(1).JobStatus, LangString(116));
  EXPECT_EQ(list_.Row(1).Icon, kIconFailed);
  EXPECT_TRUE(list_.Row(1).HasRun());
  // A job that never started gets the same status, but it does not count as run.
  EXPECT_EQ(list_.Row(2).JobStatus, LangString(116));
  EXPECT_FALSE(list_.Row(2).HasRun());
  EXPECT_TRUE(observer_.summary.cancelled);
  // Only the row that never started counts as cancelled. The row that was cut off counts as
  // failed.
  EXPECT_EQ(observer_.summary.cancelled_jobs, 1u);
  EXPECT_EQ(observer_.events.back(), "run finished");
  // Finish is still called once after a cancel.
  EXPECT_EQ(converter_.finished, 1);
}

// A forced stop while the word processor does not answer: the run ends where it stands, as a
// cancelled one, and the stuck worker changes nothing when it comes back.
TEST_F(BatchRunTest, AbandonFinishesTheRowsAtOnceAndTheWorkerChangesNothingAfter) {
  Add({"one.doc", "two.doc", "three.doc"});
  converter_.blocks = "two.doc";
  std::atomic<bool> stuck{true};
  // With stuck set, Convert ignores the cancel flag and keeps blocking until stuck turns false.
  converter_.stuck = &stuck;
  BatchRun run(list_, converter_, observer_, {dir_ / "out", {}});
  run.Start();
  while (!converter_.started_blocking) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::vector<fs::path> in_progress;
  // Abandon returns at once without waiting for the worker. in_progress receives the output path
  // of the job still being converted.
  const BatchSummary summary = run.Abandon(&in_progress);
  EXPECT_TRUE(summary.cancelled);
  EXPECT_EQ(summary.converted, 1u);
  EXPECT_EQ(summary.failed, 1u);
  // one.doc counts as converted, two.doc as failed and three.doc as cancelled.
  EXPECT_EQ(summary.cancelled_jobs, 1u);
  EXPECT_EQ(in_progress, std::vector<fs::path>{dir_ / "out" / "two.pdf"});
  EXPECT_EQ(list_.Row(0).Icon, kIconConverted);
  EXPECT_EQ(list_.Row(1).Icon, kIconFailed);
  EXPECT_EQ(list_.Row(1).JobStatus, LangString(116));
  EXPECT_EQ(list_.Row(1).JobOutputPath, (dir_ / "out" / "two.pdf").string());
  EXPECT_EQ(list_.Row(2).JobStatus, LangString(116));
  EXPECT_FALSE(list_.Row(2).HasRun());
  // The events end with row 1 finished with icon 4, which is kIconFailed, then progress 2/3, then
  // row 2 finished. Row 2 gets no started event and no progress of its own, and no RunFinished
  // follows.
  const std::vector<std::string> tail(observer_.events.end() - 3, observer_.events.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"finished 1 4 " + LangString(116), "progress 2/3",
                                            "finished 2 4 " + LangString(116)}));

  // This snapshot is compared with the events after the worker has come back.
  const auto events = observer_.events;
  // Convert now returns its failure, and the abandoned run must not pass that on to the rows or
  // the observer.
  stuck = false;  // the word processor answers after all
  run.Wait();
  EXPECT_EQ(observer_.events, events) << "no call after the forced stop, RunFinished neither";
  EXPECT_EQ(list_.Row(1).JobStatus, LangString(116));
  EXPECT_EQ(list_.Row(2).Icon, kIconFailed);
  // After Abandon, Finish is never called, not even once the worker has ended.
  EXPECT_EQ(converter_.finished, 0);
  EXPECT_EQ(converter_.calls.size(), 3u) << "one converted and processed, two started, three never";
}

TEST_F(BatchRunTest, MergeRunKeepsIntermediatesPrivateAndNeverTouchesUserFiles) {
  // Merging writes each document to a folder that is not the output folder, so the user's own
  // out/a.pdf, which has the same name, stays as it is.
  Add({"a.doc", "b.doc"});
  std::ofstream(dir_ / "out" / "a.pdf") << "the user's own";
  const fs::path target = dir_ / "out" / "all.pdf";
  const auto summary = RunAll({dir_ / "out", target});
  EXPECT_TRUE(summary.AllConverted()) << summary.merge_error;
  EXPECT_EQ(Read(target), "pdf of a.doc;pdf of b.doc;processed");
  EXPECT_EQ(Read(dir_ / "out" / "a.pdf"), "the user's own");
  ASSERT_EQ(converter_.merged_inputs.size(), 2u);
  EXPECT_NE(converter_.merged_inputs[0].parent_path(), dir_ / "out");
  // The folder that held the intermediate PDFs is removed after a successful merge.
  EXPECT_FALSE(fs::exists(converter_.merged_inputs[0].parent_path()));  // intermediates gone
  // Only the merged target is processed, once at the end and without the headings flag. The
  // intermediate files are not processed.
  EXPECT_EQ(converter_.calls.back(), "postprocess all.pdf");
  // In a merge run, the output path of each row is the merge target.
  EXPECT_EQ(list_.Row(0).JobOutputPath, target.string());
}

TEST_F(BatchRunTest, MergeResultRules) {
  const fs::path target = dir_ / "out" / "all.pdf";
  // Only one document converts: it becomes the target, with its headings.
  Add({"a.doc", "broken.doc"});
  converter_.unopenable = {"broken.doc"};
  // Only a.doc converts, so the target holds that one PDF, processed with the headings flag.
  auto summary = RunAll({dir_ / "out", target});
  EXPECT_TRUE(summary.merge_error.empty());
  EXPECT_EQ(Read(target), "pdf of a.doc;processed");
  EXPECT_EQ(converter_.calls.back(), "postprocess all.pdf headings");

  // A failed merge leaves the older target alone, unprocessed, and keeps its inputs.
  list_.AddJob((dir_ / "in" / "a.doc").string());
  converter_.Reset();
  converter_.merge_failure = "Failed: the merge stopped";
  observer_.events.clear();
  converter_.unopenable.clear();
  summary = RunAll({dir_ / "out", target});
  EXPECT_EQ(summary.merge_error, "Failed: the merge stopped");
  EXPECT_FALSE(summary.AllConverted());
  // The target still holds what the previous run wrote.
  EXPECT_EQ(Read(target), "pdf of a.doc;processed");
  // The last call is not a postprocess call, so nothing is processed after a failed merge.
  EXPECT_NE(converter_.calls.back().rfind("postprocess", 0), 0u);
  ASSERT_FALSE(summary.merge_inputs_kept.empty());
  // The folder named in merge_inputs_kept keeps the intermediate files unprocessed. The third
  // row's file is "a (2).pdf".
  EXPECT_EQ(Read(fs::path(summary.merge_inputs_kept) / "a (2).pdf"), "pdf of a.doc;");

  // Nothing converted: no target is written or processed.
  fs::remove(target);
  converter_.Reset();
  converter_.unopenable = {"a.doc", "broken.doc"};
  observer_.events.clear();
  // Both rows fail to open, so there is nothing to merge. The run reports a merge error and writes
  // no target.
  summary = RunAll({dir_ / "out", target});
  EXPECT_FALSE(summary.merge_error.empty());
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(BatchRunTest, RunFinishedIsSentAfterAFailureOutsideTheJobs) {
  Add({"a.doc", "b.doc"});
  observer_.throw_on_start = true;
  // The observer throws at the first JobStarted. RunAll still sees Finish and RunFinished, and the
  // exception's message comes back as run_error.
  const auto summary = RunAll({dir_ / "out", {}});
  EXPECT_EQ(summary.run_error, "the owner failed");
  EXPECT_FALSE(summary.AllConverted());
}

// Several converters side by side: the same rows, names, outputs and reports as with one, while
// a slow first document (held until another one is converted) lets the later ones finish before it.
TEST_F(BatchRunTest, SeveralConvertersGiveTheResultsOfOne) {
  // slow.doc comes first, and the list has clashing names, a document that does not open and an
  // unsupported type.
  Add({"slow.doc", "a.doc", "a.docx", "broken.doc", "notes.pdf", "sub/a.doc", "b.rtf"});
  struct Result {
    std::vector<std::string> reports, rows;
    std::string merged;
  };
  // Builds the given number of FakeConverters with the same setup. When there are several,
  // slow.doc waits until some other converter has converted a document, so a later row finishes
  // first. With one converter it only sleeps for 150 ms, since waiting for another converter would
  // last until the 60 s deadline.
  auto run = [&](std::size_t workers, bool merge) {
    std::vector<std::unique_ptr<FakeConverter>> fakes;
    std::vector<DocumentConverter*> converters;
    std::atomic<int> converted{0};
    for (std::size_t w = 0; w < workers; ++w) {
      fakes.push_back(std::make_unique<FakeConverter>());
      fakes.back()->unopenable = {"broken.doc"};
      fakes.back()->slow = {"slow.doc"};
      if (workers > 1) fakes.back()->converted_anywhere = &converted;
      converters.push_back(fakes.back().get());
    }
    // The output folder is emptied, so files from an earlier run cannot change the numbering of
    // names.
    fs::remove_all(dir_ / "out");
    fs::create_directories(dir_ / "out");
    observer_.events.clear();
    const fs::path target = merge ? dir_ / "out" / "all.pdf" : fs::path();
    BatchRun(list_, converters, observer_, {dir_ / "out", target}).Run();
    Result r;
    for (const auto& e : observer_.events)
      if (e.rfind("started", 0) != 0) r.reports.push_back(e);
    for (std::size_t i = 0; i < list_.size(); ++i) {
      const Job& job = list_.Row(i);
      const fs::path out = job.JobOutputPath;
      // Each row is summed up by its icon, status, output file name and, without a merge, the
      // output's content. In a merge every output path is the target, so that content is not read.
      r.rows.push_back(std::to_string(job.Icon) + " " + job.JobStatus + " " + out.filename().string() + " " +
                       (merge ? "" : Read(out)));
    }
    if (merge) r.merged = Read(target);
    std::size_t busy = 0;
    for (const auto& f : fakes) {
      EXPECT_EQ(f->finished, 1);
      // busy counts the converters that received any call at all.
      busy += !f->calls.empty();
    }
    if (workers > 1) {
      EXPECT_GT(busy, 1u);  // the work was shared
    }
    return r;
  };
  for (bool merge : {false, true}) {
    const Result one = run(1, merge), three = run(3, merge);
    EXPECT_EQ(three.reports, one.reports) << merge;
    EXPECT_EQ(three.rows, one.rows) << merge;
    EXPECT_EQ(three.merged, one.merged);
  }
  // Row 5 is sub/a.doc and gets "a (3).pdf" even with three converters, so names follow row order,
  // not the order in which jobs finish.
  EXPECT_EQ(run(3, false).rows[5], "3 " + LangString(113) + " a (3).pdf pdf of a.doc;processed");
  // The merge joins the converted documents in row order, leaving out broken.doc and notes.pdf,
  // and then processes the result once.
  EXPECT_EQ(run(3, true).merged, "pdf of slow.doc;pdf of a.doc;pdf of a.docx;pdf of a.doc;pdf of b.rtf;processed");
}

}  // namespace
