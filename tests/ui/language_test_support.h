#pragma once
// A second language file for the window tests: English.lng with every text of the chosen
// sections marked, so that a window shows which of its texts the file does not reach.
//
//   MarkedLanguage lng("MainTest", {"[Strings]", "[frmMain]"}, "Ж");   // selected and loaded
//   ... every text the window shows now contains "Ж" ...
//   // the destructor removes the file and goes back to English

#include <QCoreApplication>
#include <QString>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/registry.h"
#include "settings/language.h"

namespace veltrane::testing {

class MarkedLanguage {
 public:
  MarkedLanguage(const std::string& name, const std::set<std::string>& sections, const std::string& mark = "Ж")
      : mark_(mark) {
    const std::filesystem::path folder = QCoreApplication::applicationDirPath().toStdString();
    file_ = folder / (name + ".lng");
    std::ifstream english(folder / "English.lng", std::ios::binary);
    std::ostringstream out;
    std::string section;
    for (std::string line; std::getline(english, line);) {
      if (!line.empty() && line[0] == '[') section = line;
      const auto eq = line.find('=');
      if (sections.count(section) && !line.empty() && line[0] != ';' && eq != std::string::npos) {
        std::string value = line.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // Each line of a text, each entry of a list.
        std::string marked;
        size_t start = 0;
        for (size_t bar; (bar = value.find("||", start)) != std::string::npos; start = bar + 2)
          marked += mark + value.substr(start, bar - start) + "||";
        marked += mark + value.substr(start);
        line = line.substr(0, eq + 1) + "\"" + marked + "\"";
      }
      out << line << "\n";
    }
    std::ofstream(file_, std::ios::binary) << out.str();
    Select(name);
  }
  ~MarkedLanguage() {
    std::error_code ec;
    std::filesystem::remove(file_, ec);
    Select("");
  }

  MarkedLanguage(const MarkedLanguage&) = delete;
  MarkedLanguage& operator=(const MarkedLanguage&) = delete;

  // Whether a shown text came from the marked file (empty texts count as marked).
  bool Marked(const QString& shown) const { return shown.isEmpty() || shown.startsWith(QString::fromStdString(mark_)); }

 private:
  static void Select(const std::string& name) {
    platform::Registry reg(platform::Hive::CurrentUser);
    reg.OpenKey("", true);
    if (name.empty()) reg.DeleteValue("Language");
    else reg.WriteString("Language", name);
    settings::LoadLanguage();
  }
  std::string mark_;
  std::filesystem::path file_;
};

}  // namespace veltrane::testing
