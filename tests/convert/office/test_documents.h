#pragma once
// Documents made at test time: flat OpenDocument text written by hand, saved by the word
// processor itself as .docx/.doc/.dot; .rtf, .txt and .wri written byte by byte.

#include <filesystem>
#include <string>
#include <vector>

namespace veltrane::test {

struct Heading {
  int level;       // 1..9
  std::string text;  // UTF-8
  int page;        // 1-based page the heading stands on
};

// A document with `pages` pages; page n carries the word "PAGEMARK<n>", `fill` paragraphs of
// body text and the headings that stand on it.
std::string FlatOdt(int pages, const std::vector<Heading>& headings, const std::string& body,
                    int fill = 0);

// Saves `source` through the word processor with the given export filter ("MS Word 2007 XML",
// "MS Word 97", "MS Word 97 Vorlage"); with a password the result is encrypted.
void SaveAs(const std::filesystem::path& source, const std::filesystem::path& target,
            const std::string& filter, const std::string& password = "");

std::string RtfDocument(const std::string& text);
// A Write document holding `text` (ASCII, lines separated by "\r\n").
std::string WriteDocument(const std::string& text);

}  // namespace veltrane::test
