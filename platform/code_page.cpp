/*
 * Converts text between Windows-1252, UTF-8, UTF-16 and other code pages through iconv, with a
 * fallback for each sequence iconv rejects. Each direction keeps one iconv descriptor per thread
 * in a Converter. Its Run converts in 4 KB chunks and hands every rejected spot to a callback that
 * writes a substitute and says how many bytes to skip. DecodeUtf8 gives those callbacks the length
 * of a well-formed sequence, and BytesToU16 turns native-order bytes into char16_t. The
 * Windows-1252 to UTF-16 pair goes through UTF-8.
 */
#include "platform/code_page.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>

namespace veltrane::platform {

namespace {

// Native byte order, so BytesToU16 and Utf16ToUtf8 can treat code units as raw bytes without
// swapping.
constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) ::iconv_close(cd_);
  }
  bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts the whole input; at a sequence iconv cannot take, on_invalid appends a substitute
  // to out and returns how many input bytes it consumed (at least one).
  std::string Run(std::string_view in,
                  const std::function<size_t(std::string_view rest, std::string& out)>& on_invalid) const {
    std::string out;
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return out;
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    size_t pos = 0;
    char buf[4096];
    while (pos < in.size()) {
      char* ip = const_cast<char*>(in.data() + pos);
      size_t il = in.size() - pos;
      char* op = buf;
      size_t ol = sizeof buf;
      const size_t r = ::iconv(cd_, &ip, &il, &op, &ol);
      const int err = errno;
      out.append(buf, static_cast<size_t>(op - buf));
      // The bytes iconv consumed are counted from what it left in il, even when it stopped on an
      // error.
      pos = in.size() - il;
      // E2BIG only means buf filled up; buf was already flushed to out, so the loop carries on.
      // Success leaves il at 0 and ends the loop.
      if (r != static_cast<size_t>(-1) || err == E2BIG) continue;
      // At least one byte is skipped, so a callback that returns 0 cannot stall the loop; the
      // state is reset before resuming.
      pos += std::max<size_t>(1, on_invalid(in.substr(pos), out));
      ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  iconv_t cd_;
};

// Length of the UTF-8 sequence at the start of text and its code point; 0 when malformed.
size_t DecodeUtf8(std::string_view text, uint32_t& cp) {
  const auto b = static_cast<unsigned char>(text[0]);
  size_t n = 0;
  if (b < 0x80) return cp = b, 1;
  if ((b & 0xE0) == 0xC0) n = 2, cp = b & 0x1F;
  else if ((b & 0xF0) == 0xE0) n = 3, cp = b & 0x0F;
  else if ((b & 0xF8) == 0xF0) n = 4, cp = b & 0x07;
  else return 0;
  if (n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  // The minimum code point per length rejects overlong forms: C0 80 decodes to 0, which is below
  // 0x80, so the result is 0. Surrogates and values past U+10FFFF are rejected too.
  static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}


// The five bytes that Windows-1252 leaves undefined map to the C1 controls of the same value.
bool IsUndefined1252(uint32_t c) { return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D; }

std::u16string BytesToU16(const std::string& bytes) {
  // A trailing odd byte is dropped.
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    std::memcpy(&out[i], bytes.data() + 2 * i, 2);
  return out;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Win1252ToUtf8(std::string_view text) {
  // A byte iconv refuses becomes the code point of the same value: byte 0x8D becomes U+008D,
  // written C2 8D.
  thread_local const Converter c("UTF-8", "WINDOWS-1252");
  return c.Run(text, [](std::string_view rest, std::string& out) {
    AppendUtf8(out, static_cast<unsigned char>(rest[0]));
    return size_t{1};
  });
}

std::string Utf8ToWin1252(std::string_view text) {
  thread_local const Converter c("WINDOWS-1252", "UTF-8");
  return c.Run(text, [](std::string_view rest, std::string& out) {
    uint32_t cp = 0;
    const size_t n = DecodeUtf8(rest, cp);
    // Only those five code points map back to their own byte, so 8D to U+008D to 8D round-trips.
    // Any other sequence without a place becomes '?' and skips its full length, or one byte when
    // malformed.
    out += (n && IsUndefined1252(cp)) ? static_cast<char>(cp) : '?';
    return n ? n : size_t{1};
  });
}

std::u16string Utf8ToUtf16(std::string_view text) {
  thread_local const Converter c(kUtf16, "UTF-8");
  const std::string bytes = c.Run(text, [](std::string_view rest, std::string& out) {
    // U+FFFD is written as one native-order code unit straight into the byte stream.
    const char16_t r = 0xFFFD;
    out.append(reinterpret_cast<const char*>(&r), 2);
    uint32_t cp = 0;
    const size_t n = DecodeUtf8(rest, cp);
    return n ? n : size_t{1};
  });
  return BytesToU16(bytes);
}

std::string Utf16ToUtf8(std::u16string_view text) {
  thread_local const Converter c("UTF-8", kUtf16);
  const std::string_view bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  return c.Run(bytes, [](std::string_view rest, std::string& out) {
    AppendUtf8(out, 0xFFFD);  // a lone surrogate
    // Skips the one two-byte code unit iconv refused.
    return size_t{2};
  });
}

std::string CodePageToUtf8(std::string_view text, const std::string& code_page) {
  // Built on each call because the code page varies; an unknown name leaves it invalid.
  const Converter c("UTF-8", code_page.c_str());
  if (!c.Valid()) return Win1252ToUtf8(text);
  return c.Run(text, [](std::string_view, std::string& out) {
    AppendUtf8(out, 0xFFFD);
    return size_t{1};
  });
}

std::u16string Win1252ToUtf16(std::string_view text) { return Utf8ToUtf16(Win1252ToUtf8(text)); }

std::string Utf16ToWin1252(std::u16string_view text) { return Utf8ToWin1252(Utf16ToUtf8(text)); }

size_t Utf8SequenceLength(std::string_view text) {
  uint32_t cp = 0;
  return text.empty() ? 0 : DecodeUtf8(text, cp);
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    const size_t n = DecodeUtf8(text.substr(i), cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace veltrane::platform
