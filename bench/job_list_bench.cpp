// Times the job list's three costly steps on N files listed twice (2N paths): add, remove
// duplicates, sort by size. Usage: job-list-bench [N] (default 10000).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/job_list.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  // N files are made, each named in the paths twice, so 2N paths should collapse back to N rows.
  const int n = argc > 1 ? std::stoi(argv[1]) : 10000;
  const fs::path dir = fs::temp_directory_path() / ("vel_joblist_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<std::string> paths;
  for (int i = 0; i < n; ++i) {
    // Multiplying by 7919 modulo n scrambles the names against creation order. Sizes cycle through
    // 0 to 4999 bytes, so the size sort has unsorted input.
    const fs::path p = dir / ("doc" + std::to_string((i * 7919) % n) + ".docx");
    std::ofstream(p) << std::string(static_cast<size_t>(i % 5000), 'x');
    paths.push_back(p.string());
  }
  // The second half reaches the same files through "dir/./name", so RemoveDuplicates must treat
  // both spellings as one path.
  for (int i = 0; i < n; ++i) paths.push_back((dir / "." / fs::path(paths[i]).filename()).string());

  using clock = std::chrono::steady_clock;
  const auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  veltrane::app::JobList list;
  const auto t0 = clock::now();
  list.AddJobs(paths);
  const auto t1 = clock::now();
  list.RemoveDuplicates();
  const auto t2 = clock::now();
  list.SortBy(veltrane::app::kColumnSize);
  const auto t3 = clock::now();
  std::printf("%zu paths -> %zu rows: add %.1f ms, duplicates %.1f ms, sort %.1f ms, total %.1f ms\n",
              paths.size(), list.size(), ms(t1 - t0), ms(t2 - t1), ms(t3 - t2), ms(t3 - t0));
  fs::remove_all(dir);
  // The exit code is 1 when the rows do not come back to exactly N, whether duplicates were missed
  // or merged wrongly.
  return list.size() == static_cast<size_t>(n) ? 0 : 1;
}
