#pragma once
// A document converter for tests of the run logic: no word processor, PDFs are short texts.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/document_converter.h"
#include "settings/language.h"

namespace veltrane::testing {

inline std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Prints "pdf of <name>" for every document; names listed in `unopenable` do not open, the one
// named `blocks` waits until the run is cancelled (with `stuck` set, until that turns false, as a
// word processor that does not answer), those in `slow` take a while: 150 ms, or with fakes side
// by side sharing `converted_anywhere`, until another document has been converted.
class FakeConverter : public app::DocumentConverter {
 public:
  std::vector<std::string> unopenable, failing_postprocess, slow;
  std::string blocks;
  std::string merge_failure;
  std::vector<std::string> calls;
  std::vector<std::filesystem::path> merged_inputs;
  int finished = 0;

  bool Convert(const std::filesystem::path& document, const std::filesystem::path& output, const std::atomic<bool>& cancel,
               std::string* reason) override {
    const std::string name = document.filename().string();
    calls.push_back("convert " + name + " -> " + output.filename().string());
    if (!document.is_absolute()) calls.push_back("relative path");
    for (const auto& u : unopenable)
      if (u == name) return *reason = settings::LangString(118), false;
    for (const auto& s : slow) {
      if (s != name) continue;
      if (!converted_anywhere) std::this_thread::sleep_for(std::chrono::milliseconds(150));
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (converted_anywhere && *converted_anywhere == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (name == blocks) {
      started_blocking = true;
      while (stuck ? stuck->load() : !cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      *reason = settings::LangString(116);
      return false;
    }
    std::ofstream(output, std::ios::binary) << "pdf of " << name << ";";
    if (converted_anywhere) ++*converted_anywhere;
    return true;
  }
  bool PostProcess(const std::filesystem::path& pdf, bool with_headings, std::string* reason) override {
    calls.push_back("postprocess " + pdf.filename().string() + (with_headings ? " headings" : ""));
    for (const auto& f : failing_postprocess)
      if (f + ".pdf" == pdf.filename().string()) return *reason = "Failed: cannot save the processed PDF", false;
    std::ofstream(pdf, std::ios::binary | std::ios::app) << "processed";
    return true;
  }
  bool Merge(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& target, std::string* reason) override {
    merged_inputs = inputs;
    if (!merge_failure.empty()) return *reason = merge_failure, false;
    std::string all;
    for (const auto& in : inputs) all += Read(in);
    std::ofstream(target, std::ios::binary) << all;
    return true;
  }
  void Finish() override { ++finished; }
  void Reset() {
    unopenable.clear();
    calls.clear();
    merged_inputs.clear();
    merge_failure.clear();
    finished = 0;
  }

  std::atomic<bool> started_blocking{false};
  std::atomic<int>* converted_anywhere = nullptr;
  std::atomic<bool>* stuck = nullptr;
};

}  // namespace veltrane::testing
