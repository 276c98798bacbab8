#pragma once
// What the window tests share: a private VELTRANE_HOME with the program's settings, services
// over the test double of the word processor, and answers to modal message boxes.
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include "settings/application_settings.h"
#include "settings/language.h"
#include "tests/app/fake_converter.h"
#include "ui/window_services.h"

namespace veltrane::testing {

// A folder of its own with the settings instance the windows read.
class TestHome {
 public:
  explicit TestHome(const std::string& name) {
    path_ = std::filesystem::temp_directory_path() / ("vel_ui_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    setenv("VELTRANE_HOME", path_.c_str(), 1);
    settings::LoadLanguage();
    settings_.emplace();
  }
  ~TestHome() {
    settings_.reset();
    std::filesystem::remove_all(path_);
    unsetenv("VELTRANE_HOME");
  }
  const std::filesystem::path& path() const { return path_; }
  settings::ApplicationSettings& settings() { return *settings_; }
  // A document of `bytes` bytes in `folder` below the home.
  std::string Document(const std::string& name, std::size_t bytes = 10, const std::string& folder = "docs") {
    std::filesystem::create_directories(path_ / folder);
    const auto p = path_ / folder / name;
    std::ofstream(p, std::ios::binary) << std::string(bytes, 'x');
    return p.string();
  }

 private:
  std::filesystem::path path_;
  std::optional<settings::ApplicationSettings> settings_;
};

// Hands out converters that all forward to one FakeConverter.
class FakeServices : public ui::TWindowServices {
 public:
  FakeConverter fake;
  std::atomic<int> created{0};
  std::atomic<int> ended{0};
  std::atomic<int> hot_converted{0};
  std::atomic<int> hot_warmed{0};

  std::unique_ptr<app::DocumentConverter> CreateConverter() override {
    ++created;
    return std::make_unique<Forward>(fake);
  }
  std::unique_ptr<hotdir::HotFileConverter> CreateHotFileConverter() override {
    return std::make_unique<HotForward>(*this);
  }
  void EndConverters() override { ++ended; }
  bool PrepareHandOff(QWidget*) override {
    ++prepared;
    return true;
  }
  std::atomic<int> prepared{0};

 private:
  class Forward : public app::DocumentConverter {
   public:
    explicit Forward(FakeConverter& f) : f_(f) {}
    bool Convert(const std::filesystem::path& d, const std::filesystem::path& o, const std::atomic<bool>& c,
                 std::string* r) override { return f_.Convert(d, o, c, r); }
    bool PostProcess(const std::filesystem::path& p, bool h, std::string* r) override { return f_.PostProcess(p, h, r); }
    bool Merge(const std::vector<std::filesystem::path>& i, const std::filesystem::path& t, std::string* r) override {
      return f_.Merge(i, t, r);
    }
    void Finish() override { f_.Finish(); }

   private:
    FakeConverter& f_;
  };
  class HotForward : public hotdir::HotFileConverter {
   public:
    explicit HotForward(FakeServices& s) : s_(s) {}
    bool ConvertFile(const std::filesystem::path& d, const std::filesystem::path& o, const std::atomic<bool>& c,
                     std::string* r) override {
      ++s_.hot_converted;
      return s_.fake.Convert(d, o, c, r);
    }
    void WarmUp() override { ++s_.hot_warmed; }
    void Finish() override {}

   private:
    FakeServices& s_;
  };
};

// Answers the next modal message box with `button` and keeps its text. Polls, since the box
// appears only once the code under test runs.
class BoxAnswer : public QObject {
 public:
  explicit BoxAnswer(QMessageBox::StandardButton button) : button_(button) {
    auto* timer = new QTimer(this);
    QObject::connect(timer, &QTimer::timeout, this, [this, timer] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      answered = true;
      timer->stop();
      title = modal->windowTitle();
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (!box) {  // another dialog (the options dialog): closed
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        return;
      }
      text = box->text();
      if (QAbstractButton* b = box->button(button_)) b->click();
      else box->reject();
    });
    timer->start(20);
  }
  QString text, title;
  bool answered = false;

 private:
  QMessageBox::StandardButton button_;
};

}  // namespace veltrane::testing
