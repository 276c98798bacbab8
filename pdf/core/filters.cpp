/*
 * Decodes and encodes PDF stream data. DecodeStreamData reads the /Filter name or array of names,
 * pairs each with its /DecodeParms (or /DP) dictionary, and runs the filters in order, each taking
 * the previous filter's output. Flate goes through Inflate and, when parameters are present,
 * ApplyPredictor, which undoes TIFF or PNG row prediction. LZW takes only EarlyChange from the
 * parameters. Inflate and LZWDecode both read one process-wide atomic byte limit that
 * SetDecodeLimit changes. Deflate is the zlib compressor used for writing.
 */
#include "pdf/core/filters.h"

#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pdf/core/object.h"
#include "pdf/core/structure.h"

namespace veltrane::pdf {

namespace {

// Default 2^30 bytes. Inflate and LZWDecode each read it once at their start, so a concurrent
// SetDecodeLimit only affects later calls.
std::atomic<std::size_t> decodeLimit{std::size_t{1} << 30};

int ParamInt(const TPDFDictionary* parms, std::string_view key, int fallback) {
  if (parms == nullptr) return fallback;
  double v = 0;
  // Falls back when the key is missing, is not a number, is NaN (the negated range test fails for
  // NaN), or is outside ±1e9, so the int cast cannot overflow. Fractions truncate toward zero:
  // Columns 2.7 gives 2.
  if (!parms->GetNumber(key, v) || !(v > -1e9 && v < 1e9)) return fallback;
  return static_cast<int>(v);
}

// Each input row is one PNG filter-type byte followed by rowBytes data bytes. bpp equals colors
// because ApplyPredictor only calls this for 8-bit components.
std::string PngUnpredict(const std::string& data, int colors, int columns) {
  const std::size_t bpp = static_cast<std::size_t>(colors);
  const std::size_t rowBytes = bpp * static_cast<std::size_t>(columns);
  // A zero row width, or one above 2^28, returns the input unchanged.
  if (rowBytes == 0 || rowBytes > (std::size_t{1} << 28)) return data;
  // A trailing partial row is dropped. For example, colors 3 and columns 2 give rowBytes 6 and a
  // stride of 7, so 15 input bytes make 2 rows and 12 output bytes.
  const std::size_t rows = data.size() / (rowBytes + 1);
  std::string out;
  out.resize(rows * rowBytes);
  // The row above the first row counts as zeros, so "up" and "upLeft" are 0 on row 0.
  std::vector<unsigned char> prior(rowBytes, 0);
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  const auto* src = reinterpret_cast<const unsigned char*>(data.data());
  for (std::size_t r = 0; r < rows; ++r) {
    const unsigned char type = src[r * (rowBytes + 1)];
    const unsigned char* in = src + r * (rowBytes + 1) + 1;
    unsigned char* row = dst + r * rowBytes;
    for (std::size_t i = 0; i < rowBytes; ++i) {
      // "left" reads bytes of this row that are already decoded. The first pixel's bytes have no
      // left neighbour and use 0.
      const int left = i >= bpp ? row[i - bpp] : 0;
      const int up = prior[i];
      const int upLeft = i >= bpp ? prior[i - bpp] : 0;
      int predicted = 0;
      switch (type) {
        case 1: predicted = left; break;
        case 2: predicted = up; break;
        // Integer average, so the result rounds down.
        case 3: predicted = (left + up) / 2; break;
        case 4: {
          const int p = left + up - upLeft;
          const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
          // Paeth ties prefer left, then up. For example, left 10, up 20 and upLeft 15 give p 15,
          // pa 5, pb 5 and pc 0, so upLeft is chosen.
          predicted = (pa <= pb && pa <= pc) ? left : (pb <= pc ? up : upLeft);
          break;
        }
        // Type 0 and any unknown type byte copy the row unchanged.
        default: predicted = 0;
      }
      // The narrowing cast makes the sum wrap modulo 256.
      row[i] = static_cast<unsigned char>(in[i] + predicted);
    }
    // The decoded row becomes the "up" source for the next row.
    std::copy(row, row + rowBytes, prior.begin());
  }
  return out;
}

// TIFF horizontal differencing, applied only for 1, 3 or 4 colors; other color counts return the
// data untouched.
std::string TiffUnpredict(std::string data, int colors, int columns) {
  if (colors != 1 && colors != 3 && colors != 4) return data;
  const std::size_t bpp = static_cast<std::size_t>(colors);
  const std::size_t rowBytes = bpp * static_cast<std::size_t>(columns);
  if (rowBytes == 0) return data;
  auto* p = reinterpret_cast<unsigned char*>(data.data());
  // Runs left to right, so each byte adds the already-restored byte one pixel earlier. With 1
  // color, row bytes 5,1,1 become 5,6,7. A trailing partial row is left as it is.
  for (std::size_t start = 0; start + rowBytes <= data.size(); start += rowBytes)
    for (std::size_t i = bpp; i < rowBytes; ++i) p[start + i] = static_cast<unsigned char>(p[start + i] + p[start + i - bpp]);
  return data;
}

}  // namespace

void SetDecodeLimit(std::size_t bytes) { decodeLimit = bytes; }
std::size_t DecodeLimit() { return decodeLimit; }

// A null dictionary or missing keys give Predictor 1, Colors 1, BitsPerComponent 8, Columns 1 and
// EarlyChange 1.
TPredictorParams ReadPredictorParams(const TPDFDictionary* parms) {
  TPredictorParams p;
  p.Predictor = ParamInt(parms, "Predictor", 1);
  p.Colors = ParamInt(parms, "Colors", 1);
  p.BitsPerComponent = ParamInt(parms, "BitsPerComponent", 8);
  p.Columns = ParamInt(parms, "Columns", 1);
  p.EarlyChange = ParamInt(parms, "EarlyChange", 1);
  return p;
}

// inflateInit expects the zlib header. Output stops at the decode limit, and any zlib error keeps
// the bytes produced so far.
std::string Inflate(std::string_view data) {
  if (data.empty()) return {};
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return {};
  std::string out;
  // The starting buffer is the input size rounded up to a multiple of 256, then doubled: 1000
  // input bytes give 2048.
  std::size_t capacity = (data.size() + 255) / 256 * 256;
  out.resize(capacity * 2);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  std::size_t produced = 0;
  const std::size_t limit = decodeLimit;
  for (;;) {
    if (produced == out.size()) {
      if (out.size() >= limit) break;
      // Doubles the buffer but never past the limit. At 768 MiB with a 1 GiB limit it grows to
      // exactly 1 GiB, and the next time it is full the loop ends.
      out.resize(std::min(out.size() * 2, std::max(limit, out.size() + 1)));
    }
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    // avail_out is a 32-bit uInt, so each inflate call gets a window of at most 1 GiB.
    zs.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - produced, 1u << 30));
    const uInt before = zs.avail_out;
    int rc = inflate(&zs, Z_NO_FLUSH);
    // Counts what this call actually wrote, taken from how far avail_out dropped.
    produced += before - zs.avail_out;
    // Stream end, a damaged or truncated stream, or anything unexpected: keep what was produced.
    if (rc != Z_OK) break;
    // With all input consumed and output room left over, inflate has nothing more to give, so
    // another call would loop without progress.
    if (zs.avail_in == 0 && zs.avail_out != 0) break;
  }
  inflateEnd(&zs);
  // The first buffer can exceed a small limit, so the result is trimmed to at most the limit.
  out.resize(std::min(produced, limit));
  return out;
}

std::string ApplyPredictor(std::string data, const TPredictorParams& params) {
  // Prediction is only undone for 8-bit components with 1 to 64 colors and at least one column;
  // anything else returns the data as it came.
  if (params.BitsPerComponent != 8 || params.Colors <= 0 || params.Columns <= 0 || params.Colors > 64) return data;
  if (params.Predictor == 2) return TiffUnpredict(std::move(data), params.Colors, params.Columns);
  // Any value from 10 up uses PNG decoding; the per-row type byte chooses the algorithm, not the
  // exact predictor number. Predictor 1 and other values pass through.
  if (params.Predictor >= 10) return PngUnpredict(data, params.Colors, params.Columns);
  return data;
}

std::string InflatePredicted(std::string_view data, const TPredictorParams& params) {
  return ApplyPredictor(Inflate(data), params);
}

std::string Deflate(std::string_view data) {
  if (data.empty()) return {};
  z_stream zs{};
  if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK) return {};
  std::string out;
  // deflateBound sizes the buffer so that one Z_FINISH call can finish the whole stream; if it
  // does not, the result is empty.
  out.resize(deflateBound(&zs, static_cast<uLong>(data.size())));
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&zs, Z_FINISH);
  std::size_t produced = zs.total_out;
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) return {};
  out.resize(produced);
  return out;
}

// A first pass expands each 'z' into five '!' (a zero group of four zero bytes) and keeps only '!'
// to 'u' and '~', dropping whitespace and any other character.
std::string ASCII85Decode(std::string_view data) {
  std::string chars;
  chars.reserve(data.size());
  for (char c : data) {
    if (c == 'z') {
      chars.append(5, '!');
    } else if ((c >= '!' && c <= 'u') || c == '~') {
      chars += c;
    }
  }
  // Without a closing "~>" after filtering, the result is empty.
  if (chars.size() < 2 || chars.compare(chars.size() - 2, 2, "~>") != 0) return {};
  chars.resize(chars.size() - 2);
  std::string out;
  out.reserve(chars.size() / 5 * 4 + 4);
  auto decodeGroup = [&out](const char* g, int keep) {
    std::uint64_t value = 0;
    // Each character is a base-85 digit counted from '!' as 0.
    for (int i = 0; i < 5; ++i) value = value * 85 + static_cast<std::uint64_t>(static_cast<unsigned char>(g[i]) - 33);
    // A group above 2^32-1, such as "uuuuu", decodes as zero.
    if (value > 0xFFFFFFFFull) value = 0;
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                           static_cast<char>(value)};
    out.append(bytes, static_cast<std::size_t>(keep));
  };
  std::size_t i = 0;
  for (; i + 5 <= chars.size(); i += 5) decodeGroup(chars.data() + i, 4);
  const std::size_t rest = chars.size() - i;
  if (rest > 0) {
    // A partial final group is padded with 'u' (digit 84) and yields one byte fewer than its
    // length: 2 characters give 1 byte, and a lone character gives none.
    char group[5] = {'u', 'u', 'u', 'u', 'u'};
    for (std::size_t k = 0; k < rest; ++k) group[k] = chars[i + k];
    decodeGroup(group, static_cast<int>(rest) - 1);
  }
  return out;
}

// Stops at the first '>', skips anything that is not a hex digit, and pairs digits high nibble
// first: "4 1>" gives 'A'. An odd final digit gets a zero low nibble, so "A>" gives 0xA0.
std::string ASCIIHexDecode(std::string_view data) {
  std::string out;
  out.reserve(data.size() / 2 + 1);
  int pending = -1;
  for (char c : data) {
    if (c == '>') break;
    int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (v < 0) continue;
    if (pending < 0) {
      pending = v;
    } else {
      out += static_cast<char>(pending * 16 + v);
      pending = -1;
    }
  }
  if (pending >= 0) out += static_cast<char>(pending * 16);
  return out;
}

// Reads codes most significant bit first, 9 to 12 bits wide. Codes 0–255 are single bytes, 256
// clears the table and 257 ends the data.
std::string LZWDecode(std::string_view data, int earlyChange) {
  constexpr int kClear = 256, kEnd = 257;
  std::string input(data);
  input.append(3, '\0');
  // The padding only completes a last code that starts inside the data; a code starting
  // after the data is the end.
  const std::uint64_t dataBits = static_cast<std::uint64_t>(data.size()) * 8;
  const std::uint64_t totalBits = static_cast<std::uint64_t>(input.size()) * 8;
  std::uint64_t bitPos = 0;
  int width = 9;
  int next = 258;
  std::vector<std::string> table(4096);
  for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = std::string(1, static_cast<char>(i));
  auto read = [&]() -> int {
    // A code that starts after the real data, or would not fit in the padded input, reads as the
    // end code.
    if (bitPos >= dataBits || bitPos + static_cast<std::uint64_t>(width) > totalBits) return kEnd;
    int code = 0;
    for (int i = 0; i < width; ++i, ++bitPos) {
      const unsigned char byte = static_cast<unsigned char>(input[static_cast<std::size_t>(bitPos >> 3)]);
      code = (code << 1) | ((byte >> (7 - (bitPos & 7))) & 1);
    }
    return code;
  };
  std::string out;
  const std::size_t limit = decodeLimit;
  auto add = [&](const std::string& entry) {
    table[static_cast<std::size_t>(next)] = entry;
    // With earlyChange 1 the width grows one code sooner. At width 9 the switch comes when entry
    // 510 is added, instead of 511.
    const int switchCode = earlyChange == 1 ? (1 << width) - 2 : (1 << width) - 1;
    if (next == switchCode && width < 12) ++width;
    // next stops at 4095, so once the table is full, each further add overwrites entry 4095.
    if (next < 4095) ++next;
  };
  int code = read();
  // A leading clear code is skipped.
  if (code == kClear) code = read();
  if (code == kEnd) return out;
  out += table[static_cast<std::size_t>(code)];
  int prev = code;
  // The limit is checked before each code, so output may overshoot by one entry; the trim at the
  // end removes that.
  while (out.size() < limit) {
    code = read();
    if (code == kEnd) break;
    // A clear resets the width and the next slot. Old entries above 257 stay in the table until
    // new adds overwrite them.
    if (code == kClear) {
      width = 9;
      next = 258;
      code = read();
      if (code == kEnd) break;
      out += table[static_cast<std::size_t>(code)];
      prev = code;
      continue;
    }
    const std::string& previous = table[static_cast<std::size_t>(prev)];
    // A known code outputs its string, and the new entry is the previous string plus the first
    // byte of this one.
    if (code < next) {
      const std::string& current = table[static_cast<std::size_t>(code)];
      out += current;
      std::string entry = previous;
      if (!current.empty()) entry += current[0];
      add(entry);
    } else {
      std::string entry = previous;
      if (!previous.empty()) entry += previous[0];
      out += entry;
      add(entry);
    }
    prev = code;
  }
  if (out.size() > limit) out.resize(limit);
  return out;
}

std::string DecodeStreamData(const TPDFStream& stream) {
  const TPDFDictionary* dict = stream.Dict();
  // Without /Filter the stored bytes are returned as they are.
  TPDFObject* filter = dict->GetValue("Filter", true);
  if (filter == nullptr) return stream.Data;
  std::vector<std::string> names;
  if (auto* name = filter->AsName()) {
    names.push_back(name->Value);
  } else if (auto* array = filter->AsArray()) {
    // Array items that are not names are skipped.
    for (int i = 0; i < array->Count(); ++i)
      if (auto* item = array->GetResolved(i); item != nullptr && item->AsName() != nullptr) names.push_back(item->AsName()->Value);
  }
  if (names.empty()) return stream.Data;
  // /DecodeParms takes precedence; /DP is read only when /DecodeParms is absent.
  TPDFObject* parms = dict->GetValue("DecodeParms") != nullptr ? dict->GetValue("DecodeParms", true) : dict->GetValue("DP", true);
  std::vector<const TPDFDictionary*> parmList(names.size(), nullptr);
  if (parms != nullptr) {
    if (auto* single = parms->AsDictionary()) {
      // A lone dictionary applies to the first filter only.
      parmList[0] = single;
    } else if (auto* array = parms->AsArray()) {
      // Array entries pair with filters by position; an entry that is not a dictionary leaves
      // nullptr.
      for (std::size_t i = 0; i < names.size() && static_cast<int>(i) < array->Count(); ++i)
        if (auto* item = array->GetResolved(static_cast<int>(i))) parmList[i] = item->AsDictionary();
    }
  }
  std::string data = stream.Data;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& n = names[i];
    if (n == "FlateDecode" || n == "Fl") {
      // Without a parameters dictionary, Flate is inflated with no predictor step.
      data = parmList[i] != nullptr ? InflatePredicted(data, ReadPredictorParams(parmList[i])) : Inflate(data);
    } else if (n == "ASCII85Decode" || n == "A85") {
      data = ASCII85Decode(data);
    } else if (n == "ASCIIHexDecode" || n == "AHx") {
      data = ASCIIHexDecode(data);
    } else if (n == "LZWDecode" || n == "LZW") {
      // With no parameters, ReadPredictorParams(nullptr) gives EarlyChange 1. Filter names not
      // matched here leave the data unchanged for the next filter.
      data = LZWDecode(data, ReadPredictorParams(parmList[i]).EarlyChange);
    }
  }
  return data;
}

}  // namespace veltrane::pdf
