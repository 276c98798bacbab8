// Hash index from key bytes to positions in a large dictionary's entry list, so that looking a key
// up, adding one and removing one cost the same whatever the dictionary's size. The entry list
// stays the single record of keys and their written order; a slot holds only a key's hash and its
// position, and a lookup compares the key bytes in the entry itself.
//
// Removing an entry leaves a hole in the list (a null key) instead of moving every later entry;
// the dictionary closes the holes in one pass (Compact) once they are as many as the live entries
// or when a caller asks for an entry by its index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrane::pdf {

class TPDFName;
class TPDFObject;

class DictionaryKeyIndex {
 public:
  using Entries = std::vector<std::pair<TPDFName*, TPDFObject*>>;

  // Indexes every entry of `entries`, which must hold no holes and no repeated key.
  explicit DictionaryKeyIndex(const Entries& entries);

  // Position of `key` in `entries`, or -1.
  std::ptrdiff_t Find(const Entries& entries, std::string_view key) const;
  // Records the key just appended at the end of `entries`.
  void AddLast(const Entries& entries);
  // Makes the entry at `position` a hole in `entries` and forgets its key.
  void RemoveAt(Entries& entries, std::size_t position);
  std::size_t Holes() const { return holes_; }
  // Closes the holes in `entries`, keeping the order of the rest, and indexes the new positions.
  void Compact(Entries& entries);

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t position = 0;  // entry position + 1; 0 marks an empty slot
  };
  void Resize(std::size_t size);
  void Place(std::uint32_t hash, std::size_t position);
  std::size_t Home(std::uint32_t hash) const { return hash & (slots_.size() - 1); }

  std::vector<Slot> slots_;  // open addressing, linear probing; the size is a power of two
  std::size_t keys_ = 0;
  std::size_t holes_ = 0;
};

}  // namespace veltrane::pdf
