#include "postprocess/pipeline.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace veltrane::postprocess {
namespace fs = std::filesystem;

namespace {

// A temporary file beside the target, removed again unless Commit renamed it over the target.
class TempBeside {
 public:
  explicit TempBeside(const fs::path& target) : target_(target) {
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot create a temporary file beside " + target.string());
    close(fd);
    path_ = pattern;
  }
  TempBeside(const TempBeside&) = delete;
  TempBeside& operator=(const TempBeside&) = delete;
  ~TempBeside() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  const fs::path& path() const { return path_; }

  // Gives the new file the target's permissions, flushes it to disk and renames it over the target.
  bool Commit() {
    struct stat st {};
    if (stat(target_.c_str(), &st) == 0) chmod(path_.c_str(), st.st_mode & 07777);
    const int fd = open(path_.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    if (!synced || rename(path_.c_str(), target_.c_str()) != 0) return false;
    path_.clear();
    return true;
  }

 private:
  fs::path target_;
  fs::path path_;
};

bool NonEmptyFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && fs::file_size(p, ec) > 0 && !ec;
}

}  // namespace

PipelineResult RunPipeline(PipelineOrder order, const fs::path& output, PipelineSteps& steps,
                           const DiagnosticSink& log) {
  const bool batch = order == PipelineOrder::Batch;
  if (batch) log("Veltrane:-Create Outpdf File fullname: " + output.string());
  std::error_code ec;
  if (!fs::exists(output, ec)) return PipelineResult::NoFile;
  if (!steps.Open(output)) return PipelineResult::NotOpened;
  if (batch) steps.LayOutSheets();
  log("Veltrane:-AddWatermark : " + output.string() + " OK ");
  steps.NumberPages();
  steps.WriteProperties();
  if (batch) {
    steps.ApplyViewerSettings();
    steps.ApplyWatermarks(output);
  } else {
    steps.ApplyWatermarks(output);
    steps.ApplyViewerSettings();
  }
  steps.BuildBookmarks();
  steps.ApplySecurity();
  TempBeside temp(output);
  if (!steps.Save(temp.path()) || !NonEmptyFile(temp.path()) || !temp.Commit()) return PipelineResult::SaveFailed;
  return PipelineResult::Saved;
}

fs::path BatchOutputPath(const std::string& single_output_name, const fs::path& output_folder,
                         const fs::path& document) {
  // Blank and control characters alone do not make a name; a real name is used as it stands,
  // since that is where the printer's PDF was copied.
  for (unsigned char c : single_output_name)
    if (c > ' ') return fs::path(single_output_name);
  return output_folder / document.stem().concat(".pdf");
}

}  // namespace veltrane::postprocess
