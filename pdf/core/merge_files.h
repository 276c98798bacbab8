#pragma once
// Merging whole PDF files into one file without loading them as documents.
// Objects stream from each source to the output one at a time; the sources
// after the first are renumbered above everything written before them and
// their page trees hang below the first source's page root.

#include <functional>
#include <string>
#include <vector>

namespace veltrane::pdf {

enum MergeError {
  kMergeOk = 0,
  kMergeCannotOpenSource = 401,
  kMergeCannotReplaceOutput = 402,
  kMergeFailed = 403,
  kMergeUnreadableSource = 409,
  kMergeEncryptedSource = 410,
};

struct MergeResult {
  // Files merged before the merge stopped (0 when the first two failed);
  // `output` is written only when every file was merged.
  int merged = 0;
  int last_error = kMergeOk;
  // The file that stopped the merge and why ("" on success).
  std::string reason;
};

using MergeProgress = std::function<void(int percent)>;

// Merges `files` in order into `output`, replacing it only when the whole
// merge succeeded. Fewer than two files merge nothing. `compact` saves the
// result with object streams and a cross-reference stream (a second pass
// over the merged file).
MergeResult MergePdfFiles(const std::vector<std::string>& files, const std::string& output,
                          const MergeProgress& progress = {}, bool compact = false);

// The file-list merge: additionally needs a writable temporary folder
// (private to the user; the caller chooses it). Returns the merged count.
MergeResult MergeFileList(const std::vector<std::string>& files, const std::string& output,
                          const std::string& temp_folder, const MergeProgress& progress = {},
                          bool compact = false);

// Two files into a new file: 1 on success, else 0 with `last_error` set.
int MergeFiles(const std::string& first, const std::string& second, const std::string& output,
               int* last_error = nullptr);

}  // namespace veltrane::pdf
