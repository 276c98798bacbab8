// veltrane-pdf merge OUT IN1 IN2 ...: joins whole PDF files into one, in the given order, through
// a named file list and the file-list merge that the batch run's merge uses. OUT is replaced only
// by a complete file.
#include <iostream>
#include <string>
#include <vector>

#include "command_registry.h"
#include "pdf/core/merge_file_list.h"
#include "pdf/core/merge_files.h"
#include "platform/locations.h"

namespace {

const char* MergeErrorText(int code) {
  switch (code) {
    case 401: return "a source file cannot be opened";
    case 402: return "the output file cannot be written";
    case 403: return "the merge failed";
    case 409: return "a source file is not a readable PDF (header or cross-references)";
    case 410: return "a source file is encrypted";
    default: return "the merge failed";
  }
}

int RunMerge(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a.size() > 1 && a[0] == '-') {
      std::cerr << "veltrane-pdf merge: unknown option " << a << "\n";
      return 2;
    }
  }
  if (args.size() < 3) {
    std::cerr << "usage: veltrane-pdf merge OUT IN1 IN2 ...\n";
    return 2;
  }
  const std::string& output = args[0];
  const std::vector<std::string> inputs(args.begin() + 1, args.end());
  veltrane::pdf::MergeFileLists lists;
  const std::string list = "merge";
  for (const std::string& file : inputs) lists.Add(list, file);
  const veltrane::pdf::MergeResult result =
      veltrane::pdf::MergeFileList(*lists.Find(list), output, veltrane::platform::TempFolder().string(), {},
                                   veltrane::tool::CompactOutput());
  lists.Clear(list);
  const int merged = result.merged;
  if (merged != static_cast<int>(inputs.size())) {
    std::cerr << "veltrane-pdf merge: " << output << ": " << MergeErrorText(result.last_error);
    if (!result.reason.empty()) std::cerr << ": " << result.reason;
    std::cerr << "; nothing written\n";
    return 1;
  }
  return 0;
}

}  // namespace

VELTRANE_PDF_COMMAND(merge, "merge OUT IN1 IN2 ...", "join whole PDF files into one, in order", RunMerge);
