#pragma once
// The in-memory form of one hive and its text form (a registry editor export, UTF-8).
// Keys are kept flat, by full path; the ordering puts every key right before its subkeys.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/registry.h"

namespace veltrane::platform::detail {

struct RegValue {
  std::string name;  // as written; "" is the default value
  ValueKind kind = ValueKind::String;
  std::string data;  // string bytes or binary bytes
  uint32_t dword = 0;
};

// Orders folded paths so that "\" sorts before every other character: a key's subkeys follow it.
struct KeyPathLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

struct RegKey {
  std::string path;                         // as written, relative to the hive root
  std::map<std::string, RegValue> values;   // by folded name
};

struct HiveData {
  std::map<std::string, RegKey, KeyPathLess> keys;  // by folded path; "" is the root

  RegKey* Find(const std::string& path);
  const RegKey* Find(const std::string& path) const;
  // Creates the key and its missing parents.
  RegKey& Create(const std::string& path);
  // Removes the key and everything below it; false when it did not exist.
  bool Erase(const std::string& path);
};

// ASCII case folding: key and value names compare without regard to case.
std::string Fold(const std::string& s);
// Trims "\" at both ends and collapses doubled separators.
std::string NormalizeKeyPath(const std::string& path);

std::string Serialize(const HiveData& hive, Hive which);
// Returns nothing when the text is not a well-formed export of that hive; error explains why.
std::optional<HiveData> Parse(const std::string& text, Hive which, std::string& error);

}  // namespace veltrane::platform::detail
