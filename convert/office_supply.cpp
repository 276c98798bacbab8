#include "convert/office_supply.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/locations.h"

namespace veltrane::convert {
namespace {

std::mutex supply_mutex;
std::unique_ptr<OfficeInstance> kept;  // guarded by supply_mutex
pid_t kept_group = -1;                 // for the exit handler, which must not talk to the office

// A profile folder that no other running Veltrane process uses: two offices on one profile would
// hand their work to each other. The lock is held for the life of the process; the profile stays
// seeded between runs.
const std::filesystem::path& OwnProfile() {
  static const std::filesystem::path profile = [] {
    const auto base = platform::StateFolder() / "office";
    std::filesystem::create_directories(base);
    for (int n = 0;; ++n) {
      const auto candidate = base / ("profile-" + std::to_string(n));
      const int fd = open((candidate.string() + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
      if (fd < 0) throw ConversionError("Cannot lock " + candidate.string());
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) return candidate;  // fd stays open: the lock lives on
      close(fd);
    }
  }();
  return profile;
}

void KillKeptAtExit() {
  if (kept_group > 1) kill(-kept_group, SIGKILL);
}

}  // namespace

std::unique_ptr<OfficeInstance> TakeOffice(std::chrono::seconds timeout) {
  {
    std::lock_guard lock(supply_mutex);
    if (kept) {
      kept_group = -1;
      if (!kept->failed() && kept->Running()) return std::move(kept);
      kept.reset();
    }
  }
  static std::once_flag exit_handler;
  std::call_once(exit_handler, [] { std::atexit(KillKeptAtExit); });
  return std::make_unique<OfficeInstance>(OwnProfile(), timeout);
}

void GiveBackOffice(std::unique_ptr<OfficeInstance> office) {
  if (!office) return;
  office->CountDocument();
  if (office->failed() || office->documents() >= kDocumentsPerOffice) return;  // quit here
  std::unique_ptr<OfficeInstance> previous;
  std::lock_guard lock(supply_mutex);
  previous = std::move(kept);
  kept_group = office->process_group();
  kept = std::move(office);
}

void ShutDownOffice() {
  std::unique_ptr<OfficeInstance> office;
  {
    std::lock_guard lock(supply_mutex);
    office = std::move(kept);
    kept_group = -1;
  }
}

}  // namespace veltrane::convert
