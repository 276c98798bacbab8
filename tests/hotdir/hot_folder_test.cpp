// The hot folder with the word processor substituted: what is taken, when, how often, and what
// the log and the source deletion make of it.
#include "hotdir/hot_folder_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <sstream>
#include <thread>

#include "hotdir/directory_monitor.h"
#include "hotdir/file_logs.h"
#include "settings/language.h"

namespace fs = std::filesystem;
using namespace veltrane::hotdir;
using namespace std::chrono_literals;

namespace {

// A one-page PDF with a correct cross-reference table.
std::string OnePagePdf() {
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> at;
  const char* objects[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"};
  for (int i = 0; i < 3; ++i) {
    at.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 4\n0000000000 65535 f \n";
  for (size_t a : at) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", a);
    pdf += line;
  }
  return pdf + "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// Until `done` holds; false after `limit`. Threads of a loaded machine may wait long for their turn.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

class FakeHotConverter : public HotFileConverter {
 public:
  void WarmUp() override {
    {
      std::lock_guard<std::mutex> lock(mutex);
      calls.push_back("warm-up");
      warm_thread = std::this_thread::get_id();
    }
    if (!warm_failure.empty()) throw std::runtime_error(warm_failure);
  }
  bool ConvertFile(const fs::path& document, const fs::path& output, const std::atomic<bool>& cancel,
                   std::string* reason) override {
    {
      std::lock_guard<std::mutex> lock(mutex);
      threads.insert(std::this_thread::get_id());
      calls.push_back("convert " + document.filename().string());
    }
    // As the word processor does: it opens the document for writing and closes it unchanged,
    // which reports the document again while it is converted.
    std::ofstream(document, std::ios::binary | std::ios::app).close();
    if (hold && document.filename().string().rfind("held", 0) == 0) {  // a word processor that does not answer
      std::ofstream(output, std::ios::binary) << "half a PDF";
      holding = true;
      while (*hold && !(cancellable && cancel)) std::this_thread::sleep_for(1ms);
      if (cancellable && cancel) {
        *reason = "Cancelled";
        return false;
      }
    }
    if (side_by_side) {  // held a while, so workers overlap
      const int now = ++*side_by_side;
      for (int seen = peak->load(); now > seen && !peak->compare_exchange_weak(seen, now);) {
      }
      std::this_thread::sleep_for(30ms);
      --*side_by_side;
    }
    std::ifstream in(document);
    std::stringstream text;
    text << in.rdbuf();
    {
      std::lock_guard<std::mutex> lock(mutex);
      converted.push_back(document.filename().string() + "=" + text.str());
    }
    if (text.str().rfind("corrupt", 0) == 0) {
      *reason = "Failed: the document could not be opened";
      return false;
    }
    std::ofstream(output, std::ios::binary) << OnePagePdf();
    return true;
  }
  void Finish() override { ++finished; }
  std::vector<std::string> Converted() {
    std::lock_guard<std::mutex> lock(mutex);
    auto c = converted;
    std::sort(c.begin(), c.end());
    return c;
  }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
  }

  std::mutex mutex;
  std::vector<std::string> converted;
  std::set<std::thread::id> threads;  // the threads that called it
  std::atomic<int> finished{0};
  std::atomic<int>* side_by_side = nullptr;  // conversions in progress over all converters
  std::atomic<int>* peak = nullptr;
  std::vector<std::string> calls;  // warm-ups and conversions, in order
  std::thread::id warm_thread;
  std::string warm_failure;
  std::atomic<bool>* hold = nullptr;  // set: "held*" files write part of their PDF and wait while true
  bool cancellable = false;           // a held file also ends, failed, when cancelled
  std::atomic<bool> holding{false};
};

class HotFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vel_hot_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    for (const char* f : {"in", "in2", "out", "log", "tmp"}) fs::create_directories(dir_ / f);
    setenv("VELTRANE_HOME", (dir_ / "home").c_str(), 1);
    veltrane::settings::LoadLanguage();
  }
  void TearDown() override {
    fs::remove_all(dir_);
    unsetenv("VELTRANE_HOME");
  }
  HotFolderOptions Options() {
    HotFolderOptions o;
    o.input = dir_ / "in";
    o.output = dir_ / "out";
    o.log = dir_ / "log";
    o.quiet = 300ms;
    return o;
  }
  std::string LogText() {
    std::string all;
    for (const auto& e : fs::directory_iterator(dir_ / "log")) {
      std::ifstream in(e.path());
      std::stringstream s;
      s << in.rdbuf();
      all += s.str();
    }
    return all;
  }
  static void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

  fs::path dir_;
};

TEST(HotFolderNames, TakenNamesAndLoggedNames) {
  for (const char* ok : {"a.docx", "B.DOC", "x.Rtf", "n.txt", "w.wri", "t.dot"}) EXPECT_TRUE(IsHotDocumentName(ok)) << ok;
  for (const char* no : {"~$a.docx", "x.pdf", "docx", "a.docx.tmp", ""}) EXPECT_FALSE(IsHotDocumentName(no)) << no;
  EXPECT_EQ(LoggedName("a\r\n[forged]  Converted: b.docx\t.doc"), "a??[forged]  Converted: b.docx?.doc");
}

TEST_F(HotFolderTest, QueueWaitsForCompleteFilesAndTakesEachStateOnce) {
  PendingFiles queue(200ms);
  std::atomic<bool> stop{false};
  const std::string empty = (dir_ / "tmp" / "empty.docx").string();
  const std::string fifo = (dir_ / "tmp" / "pipe.docx").string();
  const std::string doc = (dir_ / "tmp" / "a.docx").string();
  Write(empty, "");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Write(doc, "first");
  const auto started = std::chrono::steady_clock::now();  // the quiet period runs from the offer
  for (const auto& p : {empty, fifo, doc, doc}) queue.Offer(p);
  EXPECT_EQ(queue.size(), 2u + 1);

  auto ready = queue.WaitForReady(stop);
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->path, doc);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);
  queue.Done(*ready);
  queue.Offer(doc);  // a late event for the same content: nothing new
  EXPECT_EQ(queue.size(), 1u);

  std::thread filler([&] {
    std::this_thread::sleep_for(300ms);
    Write(empty, "filled later");
  });
  ready = queue.WaitForReady(stop);  // the FIFO is dropped, the 0-byte file waits until it fills
  filler.join();
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->path, empty);
  queue.Done(*ready);
  EXPECT_EQ(queue.size(), 0u);

  Write(doc, "changed after it was taken");
  queue.Offer(doc);
  ready = queue.WaitForReady(stop);
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->path, doc);

  std::thread stopper([&] {
    std::this_thread::sleep_for(50ms);
    stop = true;
    queue.Wake();
  });
  EXPECT_FALSE(queue.WaitForReady(stop));
  stopper.join();
}

TEST_F(HotFolderTest, QueueHandsOutABurstInArrivalOrderAndAChangedFileAfterItsNewQuietPeriod) {
  PendingFiles queue(100ms);
  std::atomic<bool> stop{false};
  std::vector<std::string> burst;
  for (int i = 0; i < 20; ++i) {
    burst.push_back((dir_ / "tmp" / ("b" + std::to_string(19 - i) + ".docx")).string());
    Write(burst.back(), "burst");
  }
  for (const auto& p : burst) queue.Offer(p);
  // Changed after it was reported: it waits a quiet period from the change, behind the others.
  Write(burst.front(), "written again");
  queue.Offer(burst.front());
  std::vector<std::string> taken;
  while (taken.size() < burst.size()) {
    const auto ready = queue.WaitForReady(stop);
    ASSERT_TRUE(ready);
    taken.push_back(ready->path);
    queue.Done(*ready);
  }
  std::vector<std::string> expected(burst.begin() + 1, burst.end());
  expected.push_back(burst.front());
  EXPECT_EQ(taken, expected);
  EXPECT_EQ(queue.size(), 0u);
}

TEST_F(HotFolderTest, QueueHandsAFileInProgressToNoOtherWorker) {
  PendingFiles queue(50ms);
  std::atomic<bool> stop{false};
  const std::string doc = (dir_ / "tmp" / "a.docx").string();
  Write(doc, "first");
  queue.Offer(doc);
  const auto first = queue.WaitForReady(stop);
  ASSERT_TRUE(first);
  queue.Offer(doc);  // a late event while the first worker converts it
  std::optional<ReadyFile> second;
  std::atomic<bool> returned{false};
  std::thread other([&] {
    second = queue.WaitForReady(stop);
    returned = true;
  });
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(queue.size(), 0u) << "the file in progress counts as waiting too";
  queue.Done(*first);  // the same state: the late event queues nothing
  EXPECT_TRUE(WaitUntil([&] { return queue.size() == 0; }));
  Write(doc, "changed");
  queue.Offer(doc);
  EXPECT_TRUE(WaitUntil([&] { return returned.load(); }));
  stop = true;
  queue.Wake();
  other.join();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->state.size, 7);

  // Not begun after all (a forced stop came first): it waits again and is handed out at once.
  stop = false;
  queue.PutBack(*second);
  EXPECT_EQ(queue.size(), 1u);
  const auto again = queue.WaitForReady(stop);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->path, doc);
  // Changed while it converts: the new version waits, also once that one is done.
  Write(doc, "changed again");
  queue.Offer(doc);
  EXPECT_EQ(queue.size(), 1u);
  queue.Done(*again);
  EXPECT_EQ(queue.size(), 1u);
}

TEST_F(HotFolderTest, StartChecksFoldersByWhatTheyAre) {
  FakeHotConverter converter;
  HotFolderService service(converter);
  auto o = Options();
  o.output = dir_ / "in" / "sub";
  fs::create_directories(o.output);
  EXPECT_THROW(service.Start(o), std::runtime_error);
  o.output = dir_ / "in" / ".." / "in";
  EXPECT_THROW(service.Start(o), std::runtime_error);
  o.output = dir_ / "missing";
  EXPECT_THROW(service.Start(o), std::runtime_error);
  o.output = dir_ / "in2";  // beside "in", not inside it
  service.Start(o);
  EXPECT_TRUE(service.Running());
  service.Stop();
  EXPECT_EQ(converter.finished, 1);
}

class HotFolderMonitors : public HotFolderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HotFolderMonitors, EveryArrivalIsConvertedOnceAndOnlyGoodSourcesAreDeleted) {
  FakeHotConverter converter;
  std::vector<std::string> lines;
  std::mutex lines_mutex;
  HotFolderService service(converter, [&](const std::string& l) {
    std::lock_guard<std::mutex> lock(lines_mutex);
    lines.push_back(l);
  });
  auto o = Options();
  o.subfolders = true;
  o.delete_source = true;
  o.polling = GetParam();
  if (o.polling) o.quiet = 1200ms;  // longer than a scan's interval, so a chunk between scans is seen
  service.Start(o);

  const fs::path in = dir_ / "in";
  Write(in / "copied.docx", "copied");
  Write(dir_ / "tmp" / "moved.tmp", "moved");
  fs::rename(dir_ / "tmp" / "moved.tmp", in / "moved.doc");
  {
    std::ofstream slow(in / "slow.rtf", std::ios::binary);
    for (int i = 0; i < 4; ++i) {
      slow << "chunk" << i << std::flush;
      std::this_thread::sleep_for(150ms);
    }
  }
  fs::create_directories(in / "new" / "deeper");
  Write(in / "new" / "deeper" / "copied.docx", "from a new subfolder");
  Write(in / "~$owner.docx", "owner");
  Write(in / "x.pdf", "pdf");
  ASSERT_EQ(::mkfifo((in / "y.docx").c_str(), 0600), 0);
  Write(in / "bad.docx", "corrupt");
  Write(in / "late.txt", "");
  std::this_thread::sleep_for(500ms);
  Write(in / "late.txt", "filled");

  WaitUntil([&] { return converter.Converted().size() >= 6; });
  std::this_thread::sleep_for(o.polling ? 2500ms : 800ms);  // late duplicates would show up now
  service.Stop();

  EXPECT_EQ(converter.Converted(),
            (std::vector<std::string>{"bad.docx=corrupt", "copied.docx=copied", "copied.docx=from a new subfolder",
                                      "late.txt=filled", "moved.doc=moved", "slow.rtf=chunk0chunk1chunk2chunk3"}));
  EXPECT_TRUE(fs::exists(dir_ / "out" / "copied.pdf"));
  EXPECT_TRUE(fs::exists(dir_ / "out" / "copied (2).pdf"));  // equal names from a subfolder
  EXPECT_FALSE(fs::exists(dir_ / "out" / "bad.pdf"));
  EXPECT_EQ(service.Converted(), 5u);
  EXPECT_EQ(service.Failed(), 1u);
  EXPECT_EQ(service.Waiting(), 0u);
  // Deleted: the good sources; kept: the failed one and everything never taken.
  EXPECT_FALSE(fs::exists(in / "copied.docx"));
  EXPECT_FALSE(fs::exists(in / "new" / "deeper" / "copied.docx"));
  EXPECT_TRUE(fs::exists(in / "bad.docx"));
  EXPECT_TRUE(fs::exists(in / "~$owner.docx"));
  EXPECT_TRUE(fs::exists(in / "y.docx"));

  const std::string log = LogText();
  EXPECT_NE(log.find("Failed: bad.docx"), std::string::npos) << log;
  std::size_t records = 0;
  for (std::size_t at = 0; (at = log.find("\r\n", at)) != std::string::npos; at += 2) ++records;
  EXPECT_EQ(records, 2u + 6);  // started, six files, stopped
}

INSTANTIATE_TEST_SUITE_P(InotifyAndPolling, HotFolderMonitors, ::testing::Bool());

TEST_F(HotFolderTest, WorkersSideBySideConvertEachFileOnceWithDistinctNamesAndWholeRecords) {
  constexpr int kWorkers = 3;
  constexpr int kFiles = 24;
  std::atomic<int> side_by_side{0}, peak{0};
  FakeHotConverter converters[kWorkers];
  std::vector<HotFileConverter*> workers;
  for (auto& c : converters) {
    c.side_by_side = &side_by_side;
    c.peak = &peak;
    workers.push_back(&c);
  }
  HotFolderService service(workers);
  auto o = Options();
  o.subfolders = true;
  o.quiet = 100ms;
  service.Start(o);
  // Equal names from three subfolders, written at once; one rewritten while it may be converting.
  for (const char* sub : {"a", "b", "c"}) fs::create_directories(dir_ / "in" / sub);
  std::this_thread::sleep_for(100ms);  // the subfolders are watched
  for (int i = 0; i < kFiles; ++i)
    Write(dir_ / "in" / std::string(1, static_cast<char>('a' + i % 3)) / ("doc" + std::to_string(i / 3) + ".txt"),
          "text " + std::to_string(i));
  WaitUntil([&] {
    std::size_t total = 0;
    for (auto& c : converters) total += c.Converted().size();
    return total >= static_cast<std::size_t>(kFiles);
  });
  std::this_thread::sleep_for(500ms);  // a second conversion of a file would show up now
  service.Stop();

  std::vector<std::string> all;
  for (auto& c : converters) {
    EXPECT_LE(c.threads.size(), 1u) << "a converter was used by more than one worker";
    EXPECT_EQ(c.finished, 1);
    for (const auto& one : c.Converted()) all.push_back(one);
  }
  std::sort(all.begin(), all.end());
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kFiles));
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  EXPECT_GT(peak.load(), 1) << "the workers never converted side by side";
  EXPECT_EQ(service.Converted(), static_cast<std::size_t>(kFiles));

  // Eight "docN.txt" names, each from three subfolders: docN.pdf, docN (2).pdf, docN (3).pdf.
  std::set<std::string> outputs;
  for (const auto& e : fs::directory_iterator(dir_ / "out")) outputs.insert(e.path().filename().string());
  EXPECT_EQ(outputs.size(), static_cast<std::size_t>(kFiles));
  for (int n = 0; n < kFiles / 3; ++n)
    for (const std::string suffix : {"", " (2)", " (3)"})
      EXPECT_TRUE(outputs.count("doc" + std::to_string(n) + suffix + ".pdf")) << n << suffix;

  // Every record whole on a line of its own: started, one per file, stopped.
  std::istringstream log(LogText());
  std::size_t records = 0;
  for (std::string line; std::getline(log, line); ++records) {
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.front(), '[') << line;
    EXPECT_EQ(line.back(), '\r') << line;
    EXPECT_EQ(line.find('[', 1), std::string::npos) << line;
  }
  EXPECT_EQ(records, 2u + kFiles);
}

// The word processor is readied on the worker as the service starts, before it takes a file; when
// that fails, the reason is reported and the first file still converts.
TEST_F(HotFolderTest, WarmsUpOnTheWorkerBeforeTheFirstFile) {
  for (const bool fails : {false, true}) {
    FakeHotConverter converter;
    if (fails) converter.warm_failure = "no word processor";
    std::mutex lines_mutex;
    std::string lines;
    HotFolderService service(converter, [&](const std::string& l) {
      std::lock_guard<std::mutex> lock(lines_mutex);
      lines += l + "\n";
    });
    service.Start(Options());
    const std::string name = fails ? "second.docx" : "first.docx";
    Write(dir_ / "in" / name, "text");
    ASSERT_TRUE(WaitUntil([&] { return converter.Converted().size() == 1; })) << fails;
    service.Stop();
    EXPECT_EQ(converter.Calls(), (std::vector<std::string>{"warm-up", "convert " + name})) << fails;
    EXPECT_NE(converter.warm_thread, std::this_thread::get_id());
    EXPECT_EQ(converter.threads, std::set<std::thread::id>{converter.warm_thread}) << "the worker warms up";
    EXPECT_EQ(service.Converted(), 1u);
    EXPECT_EQ(lines.find("could not be prepared: no word processor") != std::string::npos, fails) << lines;
  }
}

// A stop forced while a file is stuck in the word processor: the file is recorded as cancelled
// and the stop written at once; the worker, back later, records nothing; the PDF it began goes.
TEST_F(HotFolderTest, AbandonRecordsTheFileInProgressAndTheStopAtOnce) {
  FakeHotConverter converter;
  std::atomic<bool> hold{true};
  converter.hold = &hold;
  HotFolderService service(converter);
  service.Start(Options());
  Write(dir_ / "in" / "held.docx", "held");
  ASSERT_TRUE(WaitUntil([&] { return converter.holding.load(); }));
  service.Abandon();
  EXPECT_EQ(service.Failed(), 1u);
  const std::string log = LogText();
  EXPECT_NE(log.find("Failed: held.docx (" + veltrane::settings::LangString(116) + ")"), std::string::npos) << log;
  EXPECT_NE(log.find(HotDirectoryStoppedMessage()), std::string::npos) << log;
  service.DiscardAbandoned();
  EXPECT_FALSE(fs::exists(dir_ / "out" / "held.pdf"));

  hold = false;
  service.Stop();
  EXPECT_EQ(LogText(), log) << "nothing recorded after the forced stop";
  EXPECT_EQ(service.Converted(), 0u);
}

// Every file that arrived counts once after a stop, as converted, failed or waiting, although the
// word processor's opening reports the files in progress again: after a forced stop and after a
// clean one that cancels them, with two files in progress side by side and one waiting.
TEST_F(HotFolderTest, EveryArrivalCountsOnceAfterAStop) {
  for (const bool forced : {true, false}) {
    SCOPED_TRACE(forced ? "forced stop" : "clean stop");
    std::atomic<bool> hold{true};
    FakeHotConverter converters[2];
    for (auto& c : converters) {
      c.hold = &hold;
      c.cancellable = !forced;
    }
    HotFolderService service({&converters[0], &converters[1]});
    // A failed assertion ends the test before the held files are let go; the service's
    // destructor would then wait for them forever.
    const std::unique_ptr<std::atomic<bool>, void (*)(std::atomic<bool>*)> release(&hold, [](auto* h) { *h = false; });
    auto o = Options();
    o.input = dir_ / (forced ? "in" : "in2");
    service.Start(o);
    const auto holding = [&] { return converters[0].holding + converters[1].holding; };
    Write(o.input / "held-1.docx", "one");
    ASSERT_TRUE(WaitUntil([&] { return holding() == 1; }));
    // Converted by the other worker, so the report of held-1's opening, which came before, is seen.
    Write(o.input / "first.docx", "first");
    ASSERT_TRUE(WaitUntil([&] { return service.Converted() == 1; }));
    EXPECT_EQ(service.Waiting(), 0u);
    Write(o.input / "held-2.docx", "two");
    ASSERT_TRUE(WaitUntil([&] { return holding() == 2; }));
    Write(o.input / "waiting.docx", "waits");
    ASSERT_TRUE(WaitUntil([&] { return service.Waiting() == 1; }));

    if (forced) service.Abandon();
    else service.Stop(true);
    EXPECT_EQ(service.Converted(), 1u);
    EXPECT_EQ(service.Failed(), 2u);
    EXPECT_EQ(service.Waiting(), 1u);
    hold = false;
    service.Stop();  // the abandoned workers come back and count nothing
    EXPECT_EQ(service.Converted() + service.Failed() + service.Waiting(), 4u);
  }
}

TEST_F(HotFolderTest, LostChangesAreFoundByScanningAgain) {
  std::mutex mutex;
  std::set<std::string> reported;
  std::atomic<bool> listening{false};  // before, the reports are lost as in an overflowed queue
  DirectoryMonitor monitor([&](const std::string& path) {
    if (!listening) return;
    std::lock_guard<std::mutex> lock(mutex);
    reported.insert(fs::relative(path, dir_ / "in").string());
  });
  const fs::path in = dir_ / "in";
  Write(in / "before.docx", "there before the start");
  std::this_thread::sleep_for(150ms);
  monitor.Start(in, /*subtree=*/true);
  Write(in / "a.docx", "a");
  Write(dir_ / "tmp" / "m.doc", "moved in");
  fs::rename(dir_ / "tmp" / "m.doc", in / "m.doc");
  fs::create_directories(in / "new" / "deeper");
  Write(in / "new" / "deeper" / "b.rtf", "b");
  std::this_thread::sleep_for(300ms);  // the events are read (and dropped)
  listening = true;
  monitor.InjectQueueOverflow();
  std::this_thread::sleep_for(300ms);
  Write(in / "new" / "deeper" / "after.txt", "the new folder is watched");
  WaitUntil([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return reported.size() >= 4;
  });
  monitor.Stop();
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(reported, (std::set<std::string>{"a.docx", "m.doc", "new/deeper/b.rtf", "new/deeper/after.txt"}));
}

}  // namespace
