// SipHash (Aumasson and Bernstein, 2012): a keyed hash for short inputs. With a key nobody outside
// knows, a file cannot be built so that many of its keys share one hash bucket, which would turn
// every lookup in a hash table into a scan.
#pragma once

#include <cstdint>
#include <string_view>

namespace veltrane::pdf {

struct SipHashKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

// SipHash-c-d of `bytes`: c compression rounds per 8-byte block, d finalization rounds.
std::uint64_t SipHash(const SipHashKey& key, std::string_view bytes, int c, int d);

// SipHash-1-3 under a key drawn at random once per process: for hash tables, not for storage.
std::uint64_t ProcessKeyedHash(std::string_view bytes);

}  // namespace veltrane::pdf
