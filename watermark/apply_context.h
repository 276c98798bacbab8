#pragma once
// What a watermark drawer sees besides its own settings: the file name the text macros show,
// the program-wide page selection and where problems are reported.

#include <functional>
#include <string>

namespace veltrane::watermark {

// The global page selection (the watermark settings group), copied: drawers never change it.
struct GlobalPageSelection {
  bool PageNo = false;  // the range below narrows every watermark
  std::string PageRange;
  bool PageOdd = false;
  bool PageEven = false;
};

struct ApplyContext {
  std::string filePath;  // what %Filename% and its relatives show
  GlobalPageSelection global;
  // Receives problems worth a log line ("PageBox error ..."); may be empty.
  std::function<void(const std::string&)> log;

  void Log(const std::string& line) const {
    if (log) log(line);
  }
};

}  // namespace veltrane::watermark
