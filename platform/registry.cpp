#include "platform/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>

#include "platform/atomic_file.h"
#include "platform/file_lock.h"
#include "platform/locations.h"
#include "platform/registry_text.h"

namespace veltrane::platform {

namespace fs = std::filesystem;
using detail::Fold;
using detail::HiveData;
using detail::NormalizeKeyPath;
using detail::RegKey;
using detail::RegValue;

namespace {

// Identity of the file a snapshot was read from; every write renames a new file into place,
// so a changed inode or time means another writer was there.
struct FileStamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  timespec ctime{};  // also moves on chmod: a file made unreadable is noticed
  bool operator==(const FileStamp& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
           mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
           ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

FileStamp StampOf(const struct stat& st) {
  FileStamp s;
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtime = st.st_mtim;
  s.ctime = st.st_ctim;
  return s;
}

class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The last snapshot of one hive file, shared by every Registry object of the process.
struct HiveCache {
  std::mutex mutex;  // taken before the file lock, never after
  fs::path file;
  FileStamp stamp;
  std::shared_ptr<const HiveData> data;
};

HiveCache& CacheFor(Hive hive) {
  // Never destroyed: settings objects save themselves while the program ends.
  static HiveCache* const caches = new HiveCache[3];
  return caches[static_cast<int>(hive)];
}

fs::path HiveFile(Hive hive) { return RegistryFolder() / (std::string(HiveName(hive)) + ".reg"); }

bool ReadWhole(int fd, std::string& out) {
  out.clear();
  char buf[65536];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out.append(buf, static_cast<size_t>(n));
  }
}

fs::path FreeBadName(const fs::path& file) {
  fs::path bad = file.string() + ".bad";
  for (int n = 2; fs::exists(bad); ++n) bad = file.string() + ".bad." + std::to_string(n);
  return bad;
}

// Keeps a file that could not be read out of the way so that the next write cannot destroy it.
// `locked`: the caller already holds the hive's lock (a second flock would wait for ourselves).
void KeepAside(const fs::path& file, const FileStamp& seen, const std::string& why, Hive hive, bool locked) {
  std::optional<FileLock> lock;
  if (!locked) lock.emplace(LockFileOf(file));
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !(StampOf(st) == seen)) return;  // replaced meanwhile
  const fs::path bad = FreeBadName(file);
  std::error_code ec;
  fs::rename(file, bad, ec);
  std::cerr << "veltrane: ignored the registry file " << file.string() << " (" << why << ")";
  if (ec) std::cerr << "; could not move it aside: " << ec.message() << "\n";
  else std::cerr << "; kept it as " << bad.string() << " and started " << HiveName(hive) << " empty\n";
}

// Returns the current content of the hive, reading the file only when it changed.
// The caller holds cache.mutex, and the hive's lock when `locked`.
std::shared_ptr<const HiveData> Load(Hive hive, HiveCache& cache, bool locked) {
  const fs::path file = HiveFile(hive);
  if (cache.file != file) {
    cache.file = file;
    cache.data.reset();
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    // One stat tells whether the snapshot still is the file's content; only a changed file is read.
    if (cache.data) {
      struct stat st {};
      if (::stat(file.c_str(), &st) == 0) {
        if (cache.stamp == StampOf(st)) return cache.data;
      } else if (errno == ENOENT && !cache.stamp.exists) {
        return cache.data;
      }
    }
    FdCloser fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
      if (errno == ENOENT) {
        if (!cache.data || cache.stamp.exists) {
          cache.stamp = FileStamp{};
          cache.data = std::make_shared<HiveData>();
        }
        return cache.data;
      }
      const std::string why = std::strerror(errno);
      struct stat st {};
      if (::stat(file.c_str(), &st) == 0) KeepAside(file, StampOf(st), why, hive, locked);
      continue;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) break;
    const FileStamp stamp = StampOf(st);
    if (cache.data && cache.stamp == stamp) return cache.data;
    std::string text, why;
    if (!ReadWhole(fd.get(), text)) {
      KeepAside(file, stamp, std::strerror(errno), hive, locked);
      continue;
    }
    auto parsed = detail::Parse(text, hive, why);
    if (!parsed) {
      KeepAside(file, stamp, why, hive, locked);
      continue;
    }
    cache.stamp = stamp;
    cache.data = std::make_shared<const HiveData>(std::move(*parsed));
    return cache.data;
  }
  // Still unreadable: work with an empty hive rather than fail every read.
  return std::make_shared<const HiveData>();
}

// Writes the hive's file and makes it the cached snapshot. Caller holds cache.mutex and the lock.
bool Replace(Hive hive, HiveCache& cache, const fs::path& file, HiveData data) {
  const std::string text = detail::Serialize(data, hive);
  // Rewritten on every change outside a batch: the rename alone keeps it whole, as it always has.
  AtomicFile out(file, 0600, Durability::None);
  if (!out.Write(text) || !out.Commit()) return false;
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0) {
    cache.stamp = StampOf(st);
    cache.data = std::make_shared<const HiveData>(std::move(data));
  } else {
    cache.data.reset();
  }
  return true;
}

}  // namespace

// A batch holds the hive locked and edits one copy that is written once at its end.
struct RegistryBatch::State {
  HiveCache& cache;
  std::unique_lock<std::mutex> guard;
  fs::path file;
  FileLock lock;  // the hive's write lock
  std::shared_ptr<HiveData> data;
  bool dirty = false;
  State(Hive hive, HiveCache& c)
      : cache(c), guard(c.mutex), file(HiveFile(hive)), lock(LockFileOf(file)),
        data(std::make_shared<HiveData>(*Load(hive, c, lock.held()))) {}
};

namespace {

thread_local RegistryBatch::State* t_batch[3] = {nullptr, nullptr, nullptr};

std::shared_ptr<const HiveData> Snapshot(Hive hive) {
  if (auto* batch = t_batch[static_cast<int>(hive)]) return batch->data;
  HiveCache& cache = CacheFor(hive);
  std::lock_guard guard(cache.mutex);
  return Load(hive, cache, false);
}

// Reloads the hive under the write lock, lets change() edit a copy, and when it reports a
// change replaces the file atomically. Returns false when the change or the write failed.
bool Mutate(Hive hive, const std::function<bool(HiveData&, bool& changed)>& change) {
  if (auto* batch = t_batch[static_cast<int>(hive)]) {
    if (!batch->lock.held()) return false;
    bool changed = false;
    if (!change(*batch->data, changed)) return false;
    batch->dirty = batch->dirty || changed;
    return true;
  }
  HiveCache& cache = CacheFor(hive);
  std::lock_guard guard(cache.mutex);
  const fs::path file = HiveFile(hive);
  FileLock lock(LockFileOf(file));
  if (!lock.held()) return false;
  HiveData copy = *Load(hive, cache, true);
  bool changed = false;
  if (!change(copy, changed)) return false;
  if (!changed) return true;
  return Replace(hive, cache, file, std::move(copy));
}

const RegValue* FindValue(const HiveData& data, const std::string& key, const std::string& name) {
  const RegKey* k = data.Find(key);
  if (!k) return nullptr;
  auto it = k->values.find(Fold(name));
  return it == k->values.end() ? nullptr : &it->second;
}

}  // namespace

RegistryBatch::RegistryBatch(Hive hive) : hive_(hive) {
  if (t_batch[static_cast<int>(hive)]) return;  // nested: the outer batch writes
  state_ = std::make_unique<State>(hive, CacheFor(hive));
  t_batch[static_cast<int>(hive)] = state_.get();
}

RegistryBatch::~RegistryBatch() {
  if (!state_) return;
  t_batch[static_cast<int>(hive_)] = nullptr;
  if (state_->dirty && state_->lock.held()) Replace(hive_, state_->cache, state_->file, std::move(*state_->data));
}

const char* HiveName(Hive hive) {
  switch (hive) {
    case Hive::CurrentUser: return "HKEY_CURRENT_USER";
    case Hive::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case Hive::ClassesRoot: return "HKEY_CLASSES_ROOT";
  }
  return "HKEY_CURRENT_USER";
}

Registry::Registry(Hive hive) : hive_(hive) {}

bool Registry::OpenKey(const std::string& path, bool create) {
  const std::string p = NormalizeKeyPath(path);
  if (!KeyExists(p)) {  // an existing key needs no write lock
    if (!create) return false;
    const bool ok = Mutate(hive_, [&](HiveData& data, bool& changed) {
      if (data.Find(p)) return true;
      data.Create(p);
      changed = true;
      return true;
    });
    if (!ok) return false;
  }
  current_ = p;
  open_ = true;
  writable_ = true;
  return true;
}

bool Registry::OpenKeyReadOnly(const std::string& path) {
  const std::string p = NormalizeKeyPath(path);
  if (!KeyExists(p)) return false;
  current_ = p;
  open_ = true;
  writable_ = false;
  return true;
}

void Registry::CloseKey() {
  current_.clear();
  open_ = false;
  writable_ = false;
}

bool Registry::KeyExists(const std::string& path) const { return Snapshot(hive_)->Find(path) != nullptr; }

bool Registry::DeleteKey(const std::string& path) {
  const std::string p = NormalizeKeyPath(path);
  if (p.empty()) return false;
  bool existed = false;
  const bool ok = Mutate(hive_, [&](HiveData& data, bool& changed) {
    existed = changed = data.Erase(p);
    return true;
  });
  return ok && existed;
}

std::vector<std::string> Registry::GetKeyNames() const {
  std::vector<std::string> names;
  if (!open_) return names;
  const auto data = Snapshot(hive_);
  const std::string folded = Fold(current_);
  const std::string prefix = folded.empty() ? "" : folded + "\\";
  auto it = folded.empty() ? data->keys.begin() : data->keys.upper_bound(folded);
  for (; it != data->keys.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    if (it->first.size() == prefix.size()) continue;  // the root itself
    if (it->first.find('\\', prefix.size()) != std::string::npos) continue;
    names.push_back(it->second.path.substr(prefix.size()));  // folding keeps lengths
  }
  return names;
}

std::vector<std::string> Registry::GetValueNames() const {
  std::vector<std::string> names;
  if (!open_) return names;
  const auto data = Snapshot(hive_);
  if (const RegKey* k = data->Find(current_))
    for (const auto& [folded, v] : k->values) names.push_back(v.name);
  return names;
}

bool Registry::ValueExists(const std::string& name) const { return GetValueKind(name).has_value(); }

std::optional<ValueKind> Registry::GetValueKind(const std::string& name) const {
  if (!open_) return std::nullopt;
  const auto data = Snapshot(hive_);
  const RegValue* v = FindValue(*data, current_, name);
  if (!v) return std::nullopt;
  return v->kind;
}

bool Registry::DeleteValue(const std::string& name) {
  if (!open_ || !writable_) return false;
  bool existed = false;
  const bool ok = Mutate(hive_, [&](HiveData& data, bool& changed) {
    RegKey* k = data.Find(current_);
    existed = changed = k && k->values.erase(Fold(name)) > 0;
    return true;
  });
  return ok && existed;
}

std::optional<std::string> Registry::ReadString(const std::string& name) const {
  if (!open_) return std::nullopt;
  const auto data = Snapshot(hive_);
  const RegValue* v = FindValue(*data, current_, name);
  if (!v || v->kind != ValueKind::String) return std::nullopt;
  return v->data;
}

std::optional<uint32_t> Registry::ReadDWord(const std::string& name) const {
  if (!open_) return std::nullopt;
  const auto data = Snapshot(hive_);
  const RegValue* v = FindValue(*data, current_, name);
  if (!v || v->kind != ValueKind::DWord) return std::nullopt;
  return v->dword;
}

std::optional<std::vector<uint8_t>> Registry::ReadBinary(const std::string& name) const {
  if (!open_) return std::nullopt;
  const auto data = Snapshot(hive_);
  const RegValue* v = FindValue(*data, current_, name);
  if (!v || v->kind != ValueKind::Binary) return std::nullopt;
  return std::vector<uint8_t>(v->data.begin(), v->data.end());
}

namespace {

// Writes one value into the open key (recreating the key if another process removed it);
// an identical value leaves the file untouched.
bool PutValue(Hive hive, const std::string& key, const std::string& name, const RegValue& value) {
  return Mutate(hive, [&](HiveData& data, bool& changed) {
    RegKey& k = data.Create(key);
    auto [it, inserted] = k.values.try_emplace(Fold(name), value);
    if (inserted) {
      changed = true;
      return true;
    }
    RegValue& v = it->second;
    if (v.kind == value.kind && v.data == value.data && v.dword == value.dword) return true;
    v.kind = value.kind;
    v.data = value.data;
    v.dword = value.dword;
    changed = true;
    return true;
  });
}

}  // namespace

bool Registry::WriteString(const std::string& name, const std::string& value) {
  if (!open_ || !writable_) return false;
  RegValue v;
  v.name = name;
  v.kind = ValueKind::String;
  v.data = value;
  return PutValue(hive_, current_, name, v);
}

bool Registry::WriteDWord(const std::string& name, uint32_t value) {
  if (!open_ || !writable_) return false;
  RegValue v;
  v.name = name;
  v.kind = ValueKind::DWord;
  v.dword = value;
  return PutValue(hive_, current_, name, v);
}

bool Registry::WriteBinary(const std::string& name, const std::vector<uint8_t>& value) {
  if (!open_ || !writable_) return false;
  RegValue v;
  v.name = name;
  v.kind = ValueKind::Binary;
  v.data.assign(value.begin(), value.end());
  return PutValue(hive_, current_, name, v);
}

}  // namespace veltrane::platform
