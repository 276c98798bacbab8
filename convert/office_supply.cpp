#include "convert/office_supply.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/locations.h"

namespace veltrane::convert {
namespace {

constexpr std::size_t kMaxProfiles = 64;

// Conversions side by side each take an instance; each instance runs on a profile folder no other
// running instance uses (two offices on one profile would hand their work to each other). A
// profile is locked for the life of the process and reused by this process's later instances;
// it stays seeded between runs.
std::mutex supply_mutex;
struct KeptOffice {
  std::unique_ptr<OfficeInstance> office;
  std::size_t profile;
};
std::vector<KeptOffice> kept;                                        // guarded by supply_mutex
std::vector<std::filesystem::path> profiles;                         // guarded; locked by us
std::vector<std::size_t> free_profiles;                              // guarded; no instance on them
std::unordered_map<const OfficeInstance*, std::size_t> taken;        // guarded; instance -> profile
std::array<std::atomic<pid_t>, kMaxProfiles> kept_groups{};          // for the exit handler

std::filesystem::path LockNewProfile() {
  const auto base = platform::StateFolder() / "office";
  std::filesystem::create_directories(base);
  for (int n = 0;; ++n) {
    const auto candidate = base / ("profile-" + std::to_string(n));
    const int fd = open((candidate.string() + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) throw ConversionError("Cannot lock " + candidate.string());
    // Our own locks fail here too (a second open file): each profile goes to one instance.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return candidate;  // fd stays open: the lock lives on
    close(fd);
  }
}

// Quits the instance (outside the lock: quitting takes a while), then frees its profile.
void Retire(std::unique_ptr<OfficeInstance> office, std::size_t profile) {
  office.reset();
  std::lock_guard lock(supply_mutex);
  free_profiles.push_back(profile);
}

void KillKeptAtExit() {
  for (auto& group : kept_groups) {
    const pid_t pid = group.load();
    if (pid > 1) kill(-pid, SIGKILL);
  }
}

}  // namespace

std::unique_ptr<OfficeInstance> TakeOffice(std::chrono::seconds timeout) {
  static std::once_flag exit_handler;
  std::call_once(exit_handler, [] { std::atexit(KillKeptAtExit); });
  std::vector<KeptOffice> spent;
  std::unique_ptr<OfficeInstance> reused;
  {
    std::lock_guard lock(supply_mutex);
    while (!kept.empty() && !reused) {
      KeptOffice candidate = std::move(kept.back());
      kept.pop_back();
      kept_groups[candidate.profile] = -1;
      if (!candidate.office->failed() && candidate.office->Running()) {
        taken[candidate.office.get()] = candidate.profile;
        reused = std::move(candidate.office);
      } else {
        spent.push_back(std::move(candidate));
      }
    }
  }
  // A profile is free again only once the instance on it has quit.
  for (auto& s : spent) Retire(std::move(s.office), s.profile);
  if (reused) return reused;

  std::size_t profile = 0;
  std::filesystem::path profile_folder;
  {
    std::lock_guard lock(supply_mutex);
    if (!free_profiles.empty()) {
      profile = free_profiles.back();
      free_profiles.pop_back();
    } else {
      if (profiles.size() == kMaxProfiles) throw ConversionError("Too many word processors at once");
      profile = profiles.size();
      profiles.push_back(LockNewProfile());
    }
    profile_folder = profiles[profile];
  }
  std::unique_ptr<OfficeInstance> office;
  try {
    office = std::make_unique<OfficeInstance>(profile_folder, timeout);
  } catch (...) {
    std::lock_guard lock(supply_mutex);
    free_profiles.push_back(profile);
    throw;
  }
  std::lock_guard lock(supply_mutex);
  taken[office.get()] = profile;
  return office;
}

void GiveBackOffice(std::unique_ptr<OfficeInstance> office) {
  if (!office) return;
  office->CountDocument();
  std::size_t profile = 0;
  {
    std::lock_guard lock(supply_mutex);
    const auto it = taken.find(office.get());
    if (it == taken.end()) return;  // not ours to keep: quit here
    profile = it->second;
    taken.erase(it);
    if (!office->failed() && office->documents() < kDocumentsPerOffice) {
      kept_groups[profile] = office->process_group();
      kept.push_back({std::move(office), profile});
      return;
    }
  }
  Retire(std::move(office), profile);
}

void ShutDownOffice() {
  std::vector<KeptOffice> all;
  {
    std::lock_guard lock(supply_mutex);
    all.swap(kept);
    for (const auto& k : all) kept_groups[k.profile] = -1;
  }
  for (auto& k : all) Retire(std::move(k.office), k.profile);
}

}  // namespace veltrane::convert
