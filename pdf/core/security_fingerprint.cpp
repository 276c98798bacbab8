/*
 * Packs FingerprintFields into a marker followed by fixed-width hexadecimal numbers and
 * length-prefixed byte fields. It enciphers that with RC4 under cipherKey and writes it as
 * upper-case hexadecimal. Decoding undoes each step, and Reader walks the deciphered fields in the
 * order EncodeFingerprint wrote them.
 */
#include "pdf/core/security_fingerprint.h"

#include <cstdio>

#include "pdf/core/rc4.h"

namespace veltrane::pdf {
namespace {

constexpr std::string_view kMarker = "VEREFingerprint";

void AppendHex8(std::string& out, uint32_t value) {
  char buffer[9];
  // Nine bytes hold the eight digits and the terminator that snprintf writes.
  std::snprintf(buffer, sizeof buffer, "%08X", value);
  out.append(buffer, 8);
}

void AppendField(std::string& out, std::string_view bytes) {
  // E.g. "ab" becomes "00000002ab".
  AppendHex8(out, uint32_t(bytes.size()));
  out.append(bytes);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  bool Number(int32_t& value) {
    // pos_ never passes the end, so this subtraction cannot wrap; pos_ advances only when all
    // eight digits are read.
    if (text_.size() - pos_ < 8) return false;
    uint32_t v = 0;
    for (int i = 0; i < 8; ++i) {
      int h = HexValue(text_[pos_ + i]);
      if (h < 0) return false;
      v = v << 4 | uint32_t(h);
    }
    pos_ += 8;
    // Negative values round-trip: a P of -4 is written as FFFFFFFC and read back as -4.
    value = int32_t(v);
    return true;
  }
  bool Field(std::string& bytes) {
    int32_t length;
    // A negative length, or one longer than what remains, fails.
    if (!Number(length) || length < 0 || size_t(length) > text_.size() - pos_) return false;
    bytes.assign(text_.substr(pos_, size_t(length)));
    pos_ += size_t(length);
    return true;
  }
  bool AtEnd() const { return pos_ == text_.size(); }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

std::string EncodeFingerprint(const FingerprintFields& f, std::string_view cipherKey) {
  std::string plain(kMarker);
  AppendField(plain, f.O);
  AppendField(plain, f.U);
  AppendHex8(plain, uint32_t(f.keyBits));
  AppendHex8(plain, uint32_t(f.P));
  AppendHex8(plain, uint32_t(f.version));
  AppendHex8(plain, uint32_t(f.revision));
  AppendField(plain, f.idText);
  AppendField(plain, f.key);
  if (f.version >= 4) {
    AppendHex8(plain, uint32_t(f.cryptMethod));
    AppendField(plain, f.OE);
    AppendField(plain, f.UE);
    AppendField(plain, f.Perms);
  }
  Rc4CryptInPlace(cipherKey, plain);
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(plain.size() * 2);
  for (unsigned char c : plain) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

std::optional<FingerprintFields> DecodeFingerprint(std::string_view text, std::string_view cipherKey) {
  std::string bytes;
  int high = -1;
  for (char c : text) {
    int h = HexValue(c);
    // Non-hexadecimal characters are skipped, and a final unpaired digit is dropped.
    if (h < 0) continue;
    if (high < 0) {
      high = h;
    } else {
      bytes += char(high << 4 | h);
      high = -1;
    }
  }
  Rc4CryptInPlace(cipherKey, bytes);
  // A wrong key, or text that is no fingerprint, deciphers to bytes without the marker.
  if (bytes.compare(0, kMarker.size(), kMarker) != 0) return std::nullopt;
  Reader reader(std::string_view(bytes).substr(kMarker.size()));
  FingerprintFields f;
  if (reader.Field(f.O) && reader.Field(f.U) && reader.Number(f.keyBits) && reader.Number(f.P) &&
      reader.Number(f.version) && reader.Number(f.revision) && reader.Field(f.idText) &&
      reader.Field(f.key)) {
    // Either layout is accepted, whatever the version field says: ending after the key, or after
    // the four extra fields.
    if (reader.AtEnd()) return f;
    if (reader.Number(f.cryptMethod) && reader.Field(f.OE) && reader.Field(f.UE) && reader.Field(f.Perms) &&
        reader.AtEnd()) {
      return f;
    }
  }
  return std::nullopt;
}

}  // namespace veltrane::pdf
