// Test helper: writes small PDF files from object texts and fills in the offsets, so that tests
// read like the files they describe.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace veltrane::pdf::testing {

inline std::string Entry(size_t offset, int generation, char kind, const char* eol = " \n") {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%010zu %05d %c", offset, generation, kind);
  return std::string(buf) + eol;
}

// Appends "N 0 obj\n<body>\nendobj\n" for each object and returns their offsets.
inline std::map<int, size_t> AppendObjects(std::string& pdf, const std::map<int, std::string>& objects) {
  std::map<int, size_t> offsets;
  for (const auto& [number, body] : objects) {
    offsets[number] = pdf.size();
    pdf += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  }
  return offsets;
}

// A classic table for the given objects (one subsection from 0, gaps free).
inline std::string ClassicTable(const std::map<int, size_t>& offsets, int size, const char* eol = " \n") {
  std::string table = "xref\n0 " + std::to_string(size) + "\n" + Entry(0, 65535, 'f', eol);
  for (int n = 1; n < size; ++n) {
    auto it = offsets.find(n);
    table += it == offsets.end() ? Entry(0, 0, 'f', eol) : Entry(it->second, 0, 'n', eol);
  }
  return table;
}

// A complete file with a classic table; `trailer` holds the entries besides /Size.
inline std::string ClassicPdf(const std::map<int, std::string>& objects, const std::string& trailer,
                              const char* eol = " \n") {
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  auto offsets = AppendObjects(pdf, objects);
  const int size = objects.empty() ? 1 : objects.rbegin()->first + 1;
  const size_t xref = pdf.size();
  pdf += ClassicTable(offsets, size, eol);
  pdf += "trailer\n<< /Size " + std::to_string(size) + " " + trailer + " >>\nstartxref\n" + std::to_string(xref) +
         "\n%%EOF\n";
  return pdf;
}

// Three pages under one /Pages node: the usual small document of these tests.
inline std::map<int, std::string> ThreePages() {
  return {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 595 842] >>"},
      {3, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>"},
      {4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] >>"},
      {5, "<< /Type /Page /Parent 2 0 R /Rotate 90 >>"},
      {6, "<< /Length 9 >>\nstream\nBT ET q Q\nendstream"},
  };
}

}  // namespace veltrane::pdf::testing
