#pragma once
// Test helpers: write small PDFs from object texts, and read back what an engine saved.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pdf/content/engine.h"
#include "pdf/core/document.h"

namespace veltrane::testing {

// A complete PDF from the bodies of objects 1..n (object 1 must be the catalog).
inline std::string MakePDF(const std::vector<std::string>& bodies, const std::string& info = "") {
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < bodies.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R " + info +
         ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// A fresh temporary folder per test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    char name[] = "/tmp/veltrane-test-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Saves the engine's selected document and loads it back as a plain document.
class Saved {
 public:
  Saved(pdf::TPDFEngine& engine, const TempFolder& folder, const std::string& name = "out.pdf") {
    path_ = folder.File(name);
    saved_ = engine.SaveToFile(path_) == 1;
    loaded_ = saved_ && doc_.LoadFromFile(path_);
  }
  bool ok() const { return saved_ && loaded_; }
  pdf::TPDFDocument& doc() { return doc_; }
  // PDF text of a catalog entry with references resolved one level ("" when absent).
  std::string Catalog(const std::string& key) {
    pdf::TPDFObject* v = doc_.Catalog()->GetValue(key, true);
    return v ? Flat(v->ToPDF()) : "";
  }
  static std::string Flat(std::string text) {
    std::string out;
    for (char c : text) {
      if (c == '\n') c = ' ';
      if (c == ' ' && !out.empty() && out.back() == ' ') continue;
      out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool saved_ = false, loaded_ = false;
  pdf::TPDFDocument doc_;
};

}  // namespace veltrane::testing
