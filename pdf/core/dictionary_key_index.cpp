#include "pdf/core/dictionary_key_index.h"

#include <algorithm>

#include "pdf/core/object.h"
#include "pdf/core/siphash.h"

namespace veltrane::pdf {

namespace {

constexpr std::size_t kSmallestTable = 16;

std::uint32_t KeyHash(std::string_view key) { return static_cast<std::uint32_t>(ProcessKeyedHash(key)); }

// Slots for `keys` keys at most three quarters full: linear probing stays short, and the stored
// hashes settle most probes without reading a key.
std::size_t TableSizeFor(std::size_t keys) {
  std::size_t size = kSmallestTable;
  while (size * 3 < keys * 4 + 4) size *= 2;
  return size;
}

}  // namespace

DictionaryKeyIndex::DictionaryKeyIndex(const Entries& entries) {
  slots_.assign(TableSizeFor(entries.size()), Slot{});
  for (std::size_t i = 0; i < entries.size(); ++i) Place(KeyHash(entries[i].first->Value), i);
  keys_ = entries.size();
}

void DictionaryKeyIndex::Place(std::uint32_t hash, std::size_t position) {
  std::size_t i = Home(hash);
  while (slots_[i].position != 0) i = (i + 1) & (slots_.size() - 1);
  slots_[i] = Slot{hash, static_cast<std::uint32_t>(position + 1)};
}

// The slots keep their key's whole hash, so a new table size needs no key read again.
void DictionaryKeyIndex::Resize(std::size_t size) {
  std::vector<Slot> old(size, Slot{});
  old.swap(slots_);
  for (const Slot& slot : old)
    if (slot.position != 0) Place(slot.hash, slot.position - 1);
}

std::ptrdiff_t DictionaryKeyIndex::Find(const Entries& entries, std::string_view key) const {
  const std::uint32_t hash = KeyHash(key);
  for (std::size_t i = Home(hash);; i = (i + 1) & (slots_.size() - 1)) {
    const Slot& slot = slots_[i];
    if (slot.position == 0) return -1;
    if (slot.hash == hash && entries[slot.position - 1].first->Value == key) return slot.position - 1;
  }
}

void DictionaryKeyIndex::AddLast(const Entries& entries) {
  if (TableSizeFor(keys_ + 1) > slots_.size()) Resize(slots_.size() * 2);
  Place(KeyHash(entries.back().first->Value), entries.size() - 1);
  ++keys_;
}

void DictionaryKeyIndex::RemoveAt(Entries& entries, std::size_t position) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t hole = Home(KeyHash(entries[position].first->Value));
  while (slots_[hole].position != position + 1) hole = (hole + 1) & mask;
  // Backward-shift deletion: later slots of the same probe run move up, so no run is cut short.
  for (std::size_t next = (hole + 1) & mask; slots_[next].position != 0; next = (next + 1) & mask) {
    const std::size_t home = Home(slots_[next].hash);
    const bool staysPut = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
    if (staysPut) continue;
    slots_[hole] = slots_[next];
    hole = next;
  }
  slots_[hole] = Slot{};
  entries[position] = {nullptr, nullptr};
  --keys_;
  ++holes_;
}

void DictionaryKeyIndex::Compact(Entries& entries) {
  if (holes_ == 0) return;
  std::vector<std::uint32_t> moved(entries.size());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].first == nullptr) continue;
    moved[i] = static_cast<std::uint32_t>(kept);
    entries[kept++] = entries[i];
  }
  entries.resize(kept);
  for (Slot& slot : slots_)
    if (slot.position != 0) slot.position = moved[slot.position - 1] + 1;
  holes_ = 0;
  // A dictionary emptied by removals gives its memory back.
  if (TableSizeFor(keys_) * 4 <= slots_.size()) Resize(TableSizeFor(keys_));
}

}  // namespace veltrane::pdf
