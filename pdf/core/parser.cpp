/*
 * Reads a single PDF value from text into objects made by a pool. A Scanner holds the text, a
 * position and a cut flag. ReadToken dispatches on the first character to readers for
 * dictionaries, arrays, strings, names, keywords, and numbers or references, and each reader moves
 * pos_ past what it consumed. Arrays and dictionaries recurse through ReadToken with depth+1;
 * beyond kMaxParseDepth the read stops and sets the cut flag. ParseObjectAt wraps one scan and
 * reports the final position, and TPDFStructure::ParseObject reads from the start of a text.
 */
#include "pdf/core/parser.h"

#include <string>

#include "pdf/core/filters.h"
#include "pdf/core/structure.h"

namespace veltrane::pdf {

bool IsPdfWhitespace(unsigned char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

// These characters end names and keywords, as ReadNameText and ReadKeyword check.
bool IsPdfDelimiter(unsigned char c) {
  switch (c) {
    case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%':
      return true;
    default:
      return false;
  }
}

namespace {

int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // A -1 result makes ReadNameText keep a '#' as an ordinary character.
  return -1;
}

class Scanner {
 public:
  Scanner(TPDFStructure& pool, std::string_view text, size_t pos) : pool_(pool), t_(text), pos_(pos) {}

  size_t Position() const { return pos_; }

  void SkipWhitespace() {
    while (pos_ < t_.size()) {
      unsigned char c = static_cast<unsigned char>(t_[pos_]);
      if (IsPdfWhitespace(c)) {
        ++pos_;
      } else if (c == '%') {
        while (pos_ < t_.size() && t_[pos_] != '\r' && t_[pos_] != '\n') ++pos_;
      } else {
        return;
      }
    }
  }

  bool Cut() const { return cut_; }

  TPDFObject* ReadToken(int depth) {
    if (pos_ >= t_.size()) return nullptr;
    if (depth > kMaxParseDepth) {
      // Once cut_ is set, enclosing arrays and dictionaries stop at the null item and return what
      // they have read so far.
      cut_ = true;
      return nullptr;
    }
    const char c = t_[pos_];
    switch (c) {
      case '<':
        if (pos_ + 1 < t_.size() && t_[pos_ + 1] == '<') {
          // "<<" needs at least one more character after it; otherwise there is no object.
          return t_.size() - pos_ >= 3 ? ReadDictionary(depth) : nullptr;
        }
        return ReadHexString();
      case '[': return ReadArray(depth);
      case '(': return ReadLiteralString();
      case '/': return pool_.NewName(ReadNameText());
      case 't': return ReadKeyword("true") ? pool_.NewBoolean(true) : nullptr;
      case 'f': return ReadKeyword("false") ? pool_.NewBoolean(false) : nullptr;
      case 'n': return ReadKeyword("null") ? pool_.NewNull() : nullptr;
      default:
        // A leading '+' is not accepted, so "+5" yields no object.
        if (c == '-' || c == '.' || (c >= '0' && c <= '9')) return ReadNumberOrReference();
        return nullptr;
    }
  }

 private:
  bool ReadKeyword(std::string_view word) {
    if (t_.compare(pos_, word.size(), word) != 0) return false;
    size_t end = pos_ + word.size();
    if (end < t_.size()) {
      unsigned char next = static_cast<unsigned char>(t_[end]);
      // The keyword must end at whitespace, a delimiter or the end of the text, so "trueX" is not
      // read as true.
      if (!IsPdfWhitespace(next) && !IsPdfDelimiter(next)) return false;
    }
    pos_ = end;
    return true;
  }

  // The longest run of digits with at most one '.', after an optional leading '-'.
  std::string_view NumberToken() {
    size_t start = pos_;
    size_t i = pos_;
    if (i < t_.size() && t_[i] == '-') ++i;
    bool dot = false;
    while (i < t_.size()) {
      char c = t_[i];
      if (c >= '0' && c <= '9') {
        ++i;
      } else if (c == '.' && !dot) {
        dot = true;
        ++i;
      } else {
        break;
      }
    }
    // The token stops at a second dot, so "1.2.3" reads as "1.2" and leaves ".3" to be read as its
    // own token.
    pos_ = i;
    return t_.substr(start, i - start);
  }

  // ".5" and "4." need no padding: the number reader takes an empty whole or fraction as zero.
  static double TokenValue(std::string_view token, bool& isReal) {
    isReal = token.find('.') != std::string_view::npos;
    return ReadNumberText(token);
  }

  TPDFObject* ReadNumberOrReference() {
    bool isReal = false;
    double first = TokenValue(NumberToken(), isReal);
    if (!isReal) {
      const size_t afterFirst = pos_;
      // "12 0 R" gives a reference to object 12, generation 0. Only plain whitespace may sit
      // between the parts, so a comment between them blocks the reference.
      SkipPlainWhitespace();
      if (pos_ < t_.size() && t_[pos_] >= '0' && t_[pos_] <= '9') {
        bool secondReal = false;
        double second = TokenValue(NumberToken(), secondReal);
        SkipPlainWhitespace();
        if (pos_ < t_.size() && t_[pos_] == 'R') {
          ++pos_;
          return pool_.NewIndRef(static_cast<std::int32_t>(first), static_cast<std::int32_t>(second));
        }
      }
      // The second number was not part of a reference, so the scan goes back to right after the
      // first number, and the second is read later as its own value.
      pos_ = afterFirst;
    }
    return pool_.NewNumeric(first);
  }

  void SkipPlainWhitespace() {
    while (pos_ < t_.size() && IsPdfWhitespace(static_cast<unsigned char>(t_[pos_]))) ++pos_;
  }

  std::string ReadNameText() {
    ++pos_;  // the slash
    std::string name;
    while (pos_ < t_.size()) {
      unsigned char c = static_cast<unsigned char>(t_[pos_]);
      if (IsPdfWhitespace(c) || IsPdfDelimiter(c)) break;
      // A # followed by two hex digits becomes one byte, so "/A#20B" gives the name "A B"; a #
      // without two valid hex digits is kept as is.
      if (c == '#' && pos_ + 2 < t_.size()) {
        int hi = HexValue(static_cast<unsigned char>(t_[pos_ + 1]));
        int lo = HexValue(static_cast<unsigned char>(t_[pos_ + 2]));
        if (hi >= 0 && lo >= 0) {
          name += static_cast<char>(hi * 16 + lo);
          pos_ += 3;
          continue;
        }
      }
      name += static_cast<char>(c);
      ++pos_;
    }
    return name;
  }

  TPDFObject* ReadHexString() {
    // Everything up to the next '>' is hex-decoded; if there is no '>', the rest of the text is
    // used.
    size_t end = t_.find('>', pos_ + 1);
    size_t stop = end == std::string_view::npos ? t_.size() : end;
    std::string bytes = ASCIIHexDecode(t_.substr(pos_ + 1, stop - pos_ - 1));
    pos_ = end == std::string_view::npos ? t_.size() : end + 1;
    return pool_.NewString(bytes, 1);
  }

  TPDFObject* ReadLiteralString() {
    // Find the closing parenthesis first: an unterminated string is no object at all.
    int depth = 0;
    size_t i = pos_;
    for (; i < t_.size(); ++i) {
      char c = t_[i];
      // Unescaped parentheses nest, so "(a(b)c)" is one string, "a(b)c"; escaped ones are skipped
      // while counting.
      if (c == '\\' && i + 1 < t_.size() && (t_[i + 1] == '(' || t_[i + 1] == ')' || t_[i + 1] == '\\')) {
        ++i;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (--depth == 0) break;
      }
    }
    if (i >= t_.size()) return nullptr;
    const size_t end = i;  // the closing parenthesis
    std::string bytes;
    bytes.reserve(end - pos_);
    for (size_t k = pos_ + 1; k < end; ++k) {
      char c = t_[k];
      // CR and CRLF both become LF.
      if (c == '\r') {
        bytes += '\n';
        if (k + 1 < end && t_[k + 1] == '\n') ++k;
        continue;
      }
      if (c != '\\') {
        bytes += c;
        continue;
      }
      if (k + 1 >= end) break;
      char e = t_[++k];
      switch (e) {
        case 'n': bytes += '\n'; break;
        case 'r': bytes += '\r'; break;
        case 't': bytes += '\t'; break;
        case 'b': bytes += '\b'; break;
        case 'f': bytes += '\f'; break;
        // A backslash before a line end joins the lines and adds nothing.
        case '\n': break;
        case '\r':
          if (k + 1 < end && t_[k + 1] == '\n') ++k;
          break;
        default:
          if (e >= '0' && e <= '7') {
            int value = e - '0';
            for (int n = 0; n < 2 && k + 1 < end && t_[k + 1] >= '0' && t_[k + 1] <= '7'; ++n) value = value * 8 + (t_[++k] - '0');
            // An octal escape takes up to three digits and keeps the low byte: "\53" gives 43 and
            // "\777" gives 255.
            bytes += static_cast<char>(value & 0xFF);
          } else {
            // For an unknown escape the backslash is dropped and the character is kept.
            bytes += e;
          }
      }
    }
    pos_ = end + 1;
    return pool_.NewString(bytes, 0);
  }

  TPDFObject* ReadArray(int depth) {
    ++pos_;
    TPDFArray* array = pool_.NewArray();
    for (;;) {
      // The array ends at the first token that cannot be read, whether that is ']' or anything
      // else; "[1 2" gives a two-item array.
      SkipWhitespace();
      TPDFObject* item = ReadToken(depth + 1);
      if (item == nullptr) break;
      array->Add(item);
    }
    // The ']' is consumed only when the read stopped at it.
    if (pos_ < t_.size() && t_[pos_] == ']') ++pos_;
    return array;
  }

  TPDFObject* ReadDictionary(int depth) {
    pos_ += 2;
    TPDFDictionary* dict = pool_.NewDictionary();
    for (;;) {
      const size_t before = pos_;
      SkipWhitespace();
      bool pair = false;
      if (pos_ < t_.size() && t_[pos_] == '/') {
        // A key whose value cannot be read is dropped, and the loop's end tests decide whether to
        // go on.
        std::string key = ReadNameText();
        SkipWhitespace();
        TPDFObject* value = ReadToken(depth + 1);
        if (value != nullptr) {
          dict->SetValue(key, value);
          pair = true;
        }
      } else if (pos_ < t_.size() && t_[pos_] != '>') {
        // A key that is not a name: read it so the walk moves on, and drop it.
        TPDFObject* junk = ReadToken(depth + 1);
        if (junk != nullptr) junk->Release();
      }
      if (!pair && (pos_ >= t_.size() || t_[pos_] == '>')) break;
      // A token the scanner cannot read would otherwise be met again and again.
      if (pos_ == before || (!pair && pos_ >= t_.size())) break;
    }
    if (pos_ + 1 < t_.size() && t_[pos_] == '>' && t_[pos_ + 1] == '>') pos_ += 2;
    // EndOffset records where the dictionary text ended, after its '>>' when present.
    dict->EndOffset = pos_;
    return dict;
  }

  TPDFStructure& pool_;
  std::string_view t_;
  size_t pos_;
  bool cut_ = false;
};

}  // namespace

TPDFObject* ParseObjectAt(TPDFStructure& pool, std::string_view text, std::size_t& pos, bool* cut) {
  if (cut != nullptr) *cut = false;
  if (pos >= text.size()) return nullptr;
  Scanner scanner(pool, text, pos);
  scanner.SkipWhitespace();
  TPDFObject* object = scanner.ReadToken(0);
  // pos is updated even when nothing was read, which leaves it at the unreadable token after
  // skipped whitespace.
  pos = scanner.Position();
  if (cut != nullptr) *cut = scanner.Cut();
  return object;
}

TPDFObject* TPDFStructure::ParseObject(std::string_view text) {
  size_t pos = 0;
  return ParseObjectAt(*this, text, pos);
}

}  // namespace veltrane::pdf
