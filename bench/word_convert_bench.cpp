// word-convert-bench [--warm N] DOCUMENT...: converts each document through the word processor,
// "KORA WRITER" and its converter. Without --warm every document gets its own word processor
// (started and quit inside the run: a cold conversion). With --warm N the word processor stays
// up; after one unmeasured conversion each document is converted N times and the fastest time
// is printed ("<name> <milliseconds>").
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "convert/handoff.h"
#include "convert/office_supply.h"
#include "convert/print_job.h"
#include "platform/locations.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using namespace veltrane::convert;
  int warm = 0;
  std::vector<fs::path> documents;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--warm") && i + 1 < argc) warm = std::atoi(argv[++i]);
    else documents.push_back(argv[i]);
  }
  if (documents.empty()) {
    std::cerr << "Usage: word-convert-bench [--warm N] DOCUMENT...\n";
    return 2;
  }
  const auto folder = HandOffFolderOnDrive('C');
  fs::create_directories(folder);
  PrepareHandOffFolder();
  const fs::path out = veltrane::platform::TempFolder() / "bench-out";
  fs::create_directories(out);
  SetOutputFolder(out.string());
  const WordOptions options{.bookmarks = true, .bookmark_level = 3, .timeout_seconds = 600};

  ConversionState state;
  auto convert = [&](const fs::path& document) {
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    if (!ConvertThroughPrinter(state, document, out / (document.stem().string() + ".pdf"), options, {}, &error)) {
      std::cerr << document.string() << ": " << error << '\n';
      std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  for (const auto& document : documents) {
    if (warm <= 0) {
      convert(document);
      ShutDownOffice();
      continue;
    }
    convert(document);
    double best = 1e300;
    for (int run = 0; run < warm; ++run) best = std::min(best, convert(document));
    std::cout << document.filename().string() << ' ' << static_cast<long>(best) << '\n';
  }
  ShutDownOffice();
  return 0;
}
