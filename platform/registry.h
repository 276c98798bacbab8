#pragma once
// A file-backed registry: three hives of keys holding typed values.
//
//   Registry reg(Hive::CurrentUser);
//   if (reg.OpenKey("Software\\tarnwick-works\\Quillet\\Setting", /*create=*/true)) {
//     reg.WriteDWord("hTimeout", 60);
//     auto t = reg.ReadDWord("hTimeout");   // std::optional<uint32_t>
//   }
//
// Key paths use "\" between parts, as registry paths do, and compare without regard to case.
// Every path argument counts from the hive's root, whatever key is open.
// Each hive is one text file, <home>/registry/<HIVE NAME>.reg, in the format of a registry editor
// export. Every write reloads the hive under an exclusive lock, applies the change and replaces the
// file atomically (temporary file + rename, mode 0600), so two processes never tear it.
// A hive file that cannot be parsed is kept aside as "<name>.bad" and the hive starts empty.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::platform {

enum class Hive { CurrentUser, LocalMachine, ClassesRoot };

// "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CLASSES_ROOT".
const char* HiveName(Hive hive);

enum class ValueKind { String, DWord, Binary };

class Registry {
 public:
  explicit Registry(Hive hive);

  // Opens a key below the hive's root ("" is the root); with create, makes it and its parents.
  bool OpenKey(const std::string& path, bool create);
  // Read-only open: never creates anything.
  bool OpenKeyReadOnly(const std::string& path);
  void CloseKey();
  const std::string& CurrentPath() const { return current_; }

  bool KeyExists(const std::string& path) const;
  // Deletes a key with all its subkeys and values.
  bool DeleteKey(const std::string& path);
  std::vector<std::string> GetKeyNames() const;    // subkeys of the open key, as stored
  std::vector<std::string> GetValueNames() const;  // values of the open key ("" is the default)

  // Value names compare without regard to case; "" is the key's default value ("@" in the file).
  bool ValueExists(const std::string& name) const;
  std::optional<ValueKind> GetValueKind(const std::string& name) const;
  bool DeleteValue(const std::string& name);

  std::optional<std::string> ReadString(const std::string& name) const;
  std::optional<uint32_t> ReadDWord(const std::string& name) const;
  std::optional<std::vector<uint8_t>> ReadBinary(const std::string& name) const;
  bool WriteString(const std::string& name, const std::string& value);
  bool WriteDWord(const std::string& name, uint32_t value);
  bool WriteBinary(const std::string& name, const std::vector<uint8_t>& value);

 private:
  Hive hive_;
  std::string current_;
  bool open_ = false;
  bool writable_ = false;
};

// Groups this thread's writes to one hive into a single replacement of its file, made when the
// batch ends; meanwhile the hive stays locked against other writers and this thread reads its
// own changes. Saving many values at once then costs one write instead of one per value.
//
//   { RegistryBatch batch(Hive::CurrentUser); settings.SaveToRegistry(); }
class RegistryBatch {
 public:
  explicit RegistryBatch(Hive hive);
  ~RegistryBatch();
  RegistryBatch(const RegistryBatch&) = delete;
  RegistryBatch& operator=(const RegistryBatch&) = delete;
  struct State;

 private:
  Hive hive_;
  std::unique_ptr<State> state_;
};

}  // namespace veltrane::platform
