#pragma once
// The program's own text codec for passwords kept in the registry: never stored in clear.
// 6-bit groups over a 64-character alphabet, padded with "$" and random filler to blocks of 64,
// each block permuted. The alphabet and permutation are settings (HKEY_LOCAL_MACHINE
// "Software\Veltrane\Codec", values "Alphabet" and "Permutation"); without them the built-in
// tables apply. Encoder and decoder must see the same tables.

#include <array>
#include <optional>
#include <string>

namespace veltrane::settings {

struct CodecTables {
  std::string alphabet;              // 64 distinct characters, "$" not among them
  std::array<int, 64> permutation;   // a permutation of 1..64
};

inline constexpr const char* kCodecKey = "Software\\Veltrane\\Codec";

const CodecTables& BuiltInCodecTables();
// The configured tables when they are valid, otherwise the built-in ones.
CodecTables CurrentCodecTables();

std::string EncodeText(const std::string& plain, const CodecTables& tables);
// Empty for a stored text that is not the codec's output.
std::string DecodeText(const std::string& stored, const CodecTables& tables);
std::string EncodeText(const std::string& plain);
std::string DecodeText(const std::string& stored);
// nullopt for a stored text that is not the codec's output (wrong length, foreign characters),
// so that a damaged value is never taken for an empty one.
std::optional<std::string> TryDecodeText(const std::string& stored, const CodecTables& tables);
std::optional<std::string> TryDecodeText(const std::string& stored);

}  // namespace veltrane::settings
