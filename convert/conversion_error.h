#pragma once
// The failure of one conversion step. `language_string` names the message table entry that
// describes it to the user (0 when the message text alone says it).

#include <stdexcept>
#include <string>

namespace veltrane::convert {

// The word processor did not answer within hTimeout seconds, or could not open the document.
inline constexpr int kWordProcessorFailedString = 118;

class ConversionError : public std::runtime_error {
 public:
  explicit ConversionError(const std::string& message, int language_string = 0)
      : std::runtime_error(message), language_string_(language_string) {}
  int language_string() const { return language_string_; }

 private:
  int language_string_;
};

}  // namespace veltrane::convert
