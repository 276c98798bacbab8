/*
 * Writes the PDF text of the scalar values and references, formats and reads numbers for the file
 * layer, and provides the checked downcasts and the one-level child walk. Every writer appends to
 * a buffer the caller owns, so nested values can share one string. Resolution and release are
 * handed to the pool: a reference resolves through the pool's OnResolve callback, and Release goes
 * to the pool's ReleaseTree.
 */
#include "pdf/core/object.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "pdf/core/structure.h"

namespace veltrane::pdf {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Bytes a name cannot hold literally: whitespace and control bytes, non-ASCII bytes, '#' itself
// and the PDF delimiters.
bool NameByteNeedsEscape(unsigned char c) {
  if (c <= 32 || c >= 127) return true;
  switch (c) {
    case '#': case '%': case '(': case ')': case '/': case '<': case '>':
    case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- number text ----

void AppendNumber(std::string& out, double value, int precision) {
  // NaN and infinity have no PDF form and are written as 0.
  if (!std::isfinite(value)) {
    out += '0';
    return;
  }
  // Integers are by far the most common numbers; their text is the same through either path.
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
    out.append(buf, res.ptr);
    return;
  }
  char buf[64];
  // Fifteen significant digits in general format. A result in exponent form, from very small
  // values or from values of 1e15 and up, is replaced by zero, because PDF numbers have no
  // exponent.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  if (text.find_first_of("eE") != std::string_view::npos) text = "0.00";
  const size_t start = out.size();
  size_t dot = text.find('.');
  if (dot == std::string_view::npos) {
    out.append(text);
  } else {
    out.append(text.substr(0, dot));
    std::string_view fraction = text.substr(dot + 1);
    // The fraction is cut, not rounded, to precision digits and then trimmed. Example: 1.23456 at
    // precision 2 gives "1", then ".23", so "1.23". 10.001 gives "10.00" and trims to "10"; the
    // trim stops at the '.', so integer digits are never removed. At precision 0 the fraction is
    // dropped: 2.5 gives "2".
    if (precision > 0) {
      out += '.';
      for (int i = 0; i < precision; ++i) out += i < static_cast<int>(fraction.size()) ? fraction[i] : '0';
      while (out.size() > start && out.back() == '0') out.pop_back();
      if (out.size() > start && out.back() == '.') out.pop_back();
    }
  }
  // A value cut to nothing but zeros would read "-0"; zero has no sign in a PDF.
  if (out.size() - start == 2 && out[start] == '-' && out[start + 1] == '0') out.erase(start, 1);
  // Whatever is left empty or as a lone sign becomes "0".
  if (out.size() == start || (out.size() - start == 1 && out[start] == '-')) {
    out.resize(start);
    out += '0';
  }
}

double ReadNumberText(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  // Blank or whitespace-only text reads 0.
  if (text.empty()) return 0;
  // Only digits, at most one '.', and a '-' in the first position are accepted. Any other byte
  // makes the whole text read 0, not the number before it, so "12px" and "+5" both read 0.
  size_t dots = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.') {
      if (++dots > 1) return 0;
    } else if (c == '-') {
      if (i != 0) return 0;
    } else if (c < '0' || c > '9') {
      return 0;
    }
  }
  const bool negative = text.front() == '-';
  std::string_view body = negative ? text.substr(1) : text;
  size_t dot = body.find('.');
  // Accumulates in 64 bits and stops once the magnitude passes 2^31. That limit still admits
  // 2147483648, so -2147483648 passes the range check below.
  auto readInt32 = [](std::string_view digits, bool& ok) -> std::int64_t {
    ok = true;
    if (digits.empty()) return 0;
    std::int64_t v = 0;
    for (char c : digits) {
      v = v * 10 + (c - '0');
      if (v > 2147483648LL) {
        ok = false;
        return 0;
      }
    }
    return v;
  };
  bool ok = true;
  if (dot == std::string_view::npos) {
    std::int64_t v = readInt32(body, ok);
    if (!ok) return 0;
    if (negative) v = -v;
    if (v > 2147483647LL || v < -2147483648LL) return 0;
    return static_cast<double>(v);
  }
  std::int64_t whole = readInt32(body.substr(0, dot), ok);
  // A whole part beyond the int32 range reads as 0, while the fraction is still added.
  if (!ok || whole > 2147483647LL) whole = 0;
  std::string_view fraction = body.substr(dot + 1);
  // Only the first nine fraction digits count, so f stays well inside int64. Example: "-12.5"
  // gives whole 12 and f 5, then 12 + 5/10 = 12.5, then -12.5.
  if (fraction.size() > 9) fraction = fraction.substr(0, 9);
  double result = static_cast<double>(whole);
  if (!fraction.empty()) {
    std::int64_t f = 0;
    for (char c : fraction) f = f * 10 + (c - '0');
    result += static_cast<double>(f) / std::pow(10.0, static_cast<double>(fraction.size()));
  }
  return negative ? -result : result;
}

// ---- TPDFObject ----

char TPDFObject::KindTag() const {
  switch (kind_) {
    case ObjectKind::Dictionary: return 'D';
    case ObjectKind::Name: return 'N';
    case ObjectKind::Array: return 'A';
    case ObjectKind::Stream: return 'S';
    case ObjectKind::IndRef: return 'I';
    default: return 0;
  }
}

std::string TPDFObject::ToPDF() const {
  std::string out;
  AppendPDF(out);
  return out;
}

void TPDFObject::Release() { pool_->ReleaseTree(this); }

// Each downcast checks the stored kind, not the dynamic type, then uses static_cast.
#define VEL_DOWNCAST(Method, Type, Kind) \
  Type* TPDFObject::Method() { return kind_ == ObjectKind::Kind ? static_cast<Type*>(this) : nullptr; }
VEL_DOWNCAST(AsDictionary, TPDFDictionary, Dictionary)
VEL_DOWNCAST(AsArray, TPDFArray, Array)
VEL_DOWNCAST(AsStream, TPDFStream, Stream)
VEL_DOWNCAST(AsName, TPDFName, Name)
VEL_DOWNCAST(AsString, TPDFString, String)
VEL_DOWNCAST(AsNumeric, TPDFNumeric, Numeric)
VEL_DOWNCAST(AsBoolean, TPDFBoolean, Boolean)
VEL_DOWNCAST(AsIndRef, TPDFIndRef, IndRef)
#undef VEL_DOWNCAST

// ---- scalars ----

void TPDFNull::AppendPDF(std::string& out) const { out += "null"; }

void TPDFBoolean::AppendPDF(std::string& out) const { out += Value ? "true" : "false"; }

void TPDFNumeric::AppendPDF(std::string& out) const { AppendNumber(out, Value, Pool()->Precision); }

bool TPDFName::Pinned() const { return pinned_; }

void TPDFName::AppendPDF(std::string& out) const {
  out += '/';
  // Runs of plain bytes are appended whole: names are written for every key of every object.
  size_t plain = 0;
  for (size_t i = 0; i < Value.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(Value[i]);
    if (!NameByteNeedsEscape(c)) continue;
    // Each escaped byte becomes '#' plus two uppercase hex digits: the name "A B" is written
    // /A#20B.
    out.append(Value, plain, i - plain);
    out += '#';
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 15];
    plain = i + 1;
  }
  out.append(Value, plain, Value.size() - plain);
}

void TPDFString::AppendPDF(std::string& out) const {
  // Only HexForm 1 selects hex; any other value writes a literal string.
  if (HexForm == 1) {
    out.reserve(out.size() + Value.size() * 2 + 2);
    out += '<';
    for (unsigned char c : Value) {
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 15];
    }
    out += '>';
    return;
  }
  AppendLiteralString(out, Value);
}

void AppendLiteralString(std::string& out, std::string_view bytes) {
  out.reserve(out.size() + bytes.size() + 2);
  out += '(';
  // Bytes other than the eight escaped ones, NUL included, go out unchanged.
  for (char c : bytes) {
    switch (c) {
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      case '(': out += "\\("; break;
      case ')': out += "\\)"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  out += ')';
}

void TPDFIndRef::AppendPDF(std::string& out) const {
  // 16 bytes hold any int32; the longest, -2147483648, takes 11 characters. The result reads like
  // "12 0 R".
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, RefNumber);
  out.append(buf, r.ptr);
  out += ' ';
  r = std::to_chars(buf, buf + sizeof buf, RefGeneration);
  out.append(buf, r.ptr);
  out += " R";
}

TPDFObject* TPDFIndRef::Resolve() const {
  const auto& resolve = Pool()->OnResolve;
  // When the pool has no OnResolve callback, no reference resolves.
  return resolve ? resolve(RefNumber, RefGeneration) : nullptr;
}

void AppendChildren(TPDFObject* object, std::vector<TPDFObject*>& out) {
  // A stream contributes only its dictionary, not its data. A dictionary contributes only its
  // values, not its key names.
  if (TPDFStream* stream = object->AsStream()) {
    out.push_back(stream->Dict());
  } else if (TPDFDictionary* dict = object->AsDictionary()) {
    for (int i = 0; i < dict->EntryCount(); ++i) out.push_back(dict->EntryAt(i).second);
  } else if (TPDFArray* array = object->AsArray()) {
    for (int i = 0; i < array->Count(); ++i) out.push_back(array->Get(i));
  }
}

}  // namespace veltrane::pdf
