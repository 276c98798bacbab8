#pragma once
// SASLprep (RFC 4013, a profile of stringprep, RFC 3454) for the passwords of the AES-256
// security handler: non-ASCII spaces become spaces, characters mapped to nothing go, the text
// is normalised to NFKC (Unicode 3.2), and prohibited or unassigned characters and broken
// bidirectional text make it fail.
//
//   SaslPrep("I\xC2\xADX")   -> "IX"     (soft hyphen removed)
//   SaslPrep("\xE2\x85\xA8") -> "IX"     (Roman numeral nine, NFKC)
//   SaslPrep("a\x07")        -> nullopt  (control character)

#include <optional>
#include <string>
#include <string_view>

namespace veltrane::pdf {

// UTF-8 in, UTF-8 out; nothing when the text is not UTF-8 or SASLprep prohibits it.
std::optional<std::string> SaslPrep(std::string_view utf8);

}  // namespace veltrane::pdf
