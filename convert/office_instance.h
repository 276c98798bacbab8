#pragma once
// One running word processor (LibreOffice, headless and hidden) that this program started and
// owns: its own process group, its own profile, its own pipe. Every call into it goes through
// Call(), which bounds it with a watchdog: when the time is up the instance is killed with its
// process group, the pending call returns at once, and Call() throws a ConversionError carrying
// language string 118. A killed or failed instance is never used again; one that only reported
// an error about a document stays in service.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <rtl/ustring.hxx>

#include "convert/conversion_error.h"

namespace veltrane::convert {

std::string ToUtf8(const rtl::OUString& text);
rtl::OUString FromUtf8(const std::string& text);
// file:// URL of a local path (made absolute), as the word processor expects it.
rtl::OUString FileUrl(const std::filesystem::path& path);
// Named arguments of the word processor's calls.
css::beans::PropertyValue Property(const char* name, const css::uno::Any& value);
css::uno::Sequence<css::beans::PropertyValue> Properties(
    const std::vector<css::beans::PropertyValue>& list);

class OfficeInstance {
 public:
  // Starts the word processor with the profile folder (seeded on first use) and connects to it
  // within `timeout`. Throws ConversionError when it does not come up.
  OfficeInstance(const std::filesystem::path& profile, std::chrono::seconds timeout);
  ~OfficeInstance();  // quits it; kills its process group when it does not end in time
  OfficeInstance(const OfficeInstance&) = delete;
  OfficeInstance& operator=(const OfficeInstance&) = delete;

  // Runs `call` against the desktop with the watchdog armed for `timeout`. Failures become
  // ConversionError (with language string 118 when the watchdog fired or the instance died). A
  // failure of the word processor itself marks the instance as failed; an error it reports about
  // the document, or one of `call`'s own ConversionErrors, leaves it in service.
  void Call(const std::function<void(const css::uno::Reference<css::frame::XDesktop2>&)>& call,
            std::chrono::seconds timeout);

  // The word processor's own component context, for creating its services inside a Call().
  const css::uno::Reference<css::uno::XComponentContext>& context() const { return context_; }
  bool failed() const { return failed_; }
  void MarkFailed() { failed_ = true; }
  pid_t process_group() const { return pid_; }
  int documents() const { return documents_; }
  void CountDocument() { ++documents_; }
  bool Running();

 private:
  void WatchdogLoop();
  void Quit();
  void RemovePipeSockets();
  bool RestartRequested() const;  // after the process ended

  std::filesystem::path temp_folder_;     // its TMPDIR
  std::vector<std::filesystem::path> sockets_;  // its named pipes
  pid_t pid_ = -1;
  int exit_code_ = -1;
  css::uno::Reference<css::uno::XComponentContext> context_;
  css::uno::Reference<css::frame::XDesktop2> desktop_;
  bool failed_ = false;
  int documents_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::chrono::steady_clock::time_point deadline_{};
  bool armed_ = false;
  bool fired_ = false;
  bool stopping_ = false;
  std::thread watchdog_;
};

// Seeds a profile so that a headless start skips its first-start work and never runs macros.
void SeedOfficeProfile(const std::filesystem::path& profile);

}  // namespace veltrane::convert
