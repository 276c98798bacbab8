#pragma once
// TWaterMark: one entry of the user's watermark list: its kind, its name (also the key under
// which a document remembers that the watermark was applied) and its settings object.

#include <memory>
#include <string>

#include "watermark/apply_context.h"
#include "watermark/watermark_settings.h"

namespace veltrane::pdf {
class TPDFEngine;
}

namespace veltrane::watermark {

class TWaterMark {
 public:
  // Settings get the kind's defaults and a new MarkGuid. Throws std::invalid_argument for a
  // kind that does not exist (2 included).
  TWaterMark(std::string name, int kind);

  int Kind() const { return kind_; }
  std::string Name;
  TWatermarkSettings& Settings() { return *settings_; }
  const TWatermarkSettings& Settings() const { return *settings_; }
  template <class T>
  T* As() { return dynamic_cast<T*>(settings_.get()); }
  template <class T>
  const T* As() const { return dynamic_cast<const T*>(settings_.get()); }
  const std::string& MarkGuid() const { return settings_->MarkGuid; }

  // Draws the watermark with its kind's drawer; false when it failed or the kind has no drawer
  // here (context.log says which).
  bool Draw(pdf::TPDFEngine& engine, const ApplyContext& context) const;

  // The list file's element name of a kind ("TextWM", "IamgeWM", ...), empty for none; and back
  // (-1 for an unknown name).
  static const char* ElementName(int kind);
  static int KindOfElement(std::string_view name);

 private:
  int kind_;
  std::unique_ptr<TWatermarkSettings> settings_;
};

}  // namespace veltrane::watermark
