/*
 * Parses and edits DA strings as whitespace-separated tokens with their offsets, so edits splice
 * new text into the original string and leave every other character alone. FontOperator finds the
 * last "/Name size Tf" triple, which SetDASize, SetDAFont and ReadDA share. Colour operators are
 * recognised by ColorOperands and the count of numeric operands before them. Strings, comments and
 * other PDF syntax are not understood.
 */
#include "pdf/content/form_da.h"

#include "pdf/core/object.h"

namespace veltrane::pdf {
namespace {

struct Token {
  size_t start, end;
};

// NUL counts as whitespace too.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; }

std::vector<Token> Tokens(std::string_view da) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < da.size()) {
    while (i < da.size() && IsSpace(da[i])) ++i;
    if (i == da.size()) break;
    const size_t start = i;
    while (i < da.size() && !IsSpace(da[i])) ++i;
    tokens.push_back({start, i});
  }
  return tokens;
}

std::string_view Text(std::string_view da, const Token& t) { return da.substr(t.start, t.end - t.start); }

// Accepts digits, dots and a leading sign, and needs at least one digit: "10", "-.5" and "+3."
// pass, while "." and "e5" do not.
bool IsNumber(std::string_view text) {
  if (text.empty()) return false;
  bool digit = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') digit = true;
    else if (!(c == '.' || ((c == '-' || c == '+') && i == 0))) return false;
  }
  return digit;
}

// Index of the last "Tf" operator with a name and a number before it, -1 when there is none.
int FontOperator(std::string_view da, const std::vector<Token>& tokens) {
  // Scans backwards so the last font operator wins, as it would when the DA runs.
  for (int i = static_cast<int>(tokens.size()) - 1; i >= 2; --i)
    if (Text(da, tokens[static_cast<size_t>(i)]) == "Tf" && IsNumber(Text(da, tokens[static_cast<size_t>(i - 1)])) &&
        Text(da, tokens[static_cast<size_t>(i - 2)]).starts_with("/"))
      return i;
  return -1;
}

std::string Replace(std::string_view da, const Token& t, std::string_view by) {
  std::string out(da.substr(0, t.start));
  out += by;
  out += da.substr(t.end);
  return out;
}

bool Blank(std::string_view da) { return Tokens(da).empty(); }

std::string Number(double value, int precision) {
  std::string text;
  AppendNumber(text, value, precision);
  return text;
}

std::string RgbOperands(double r, double g, double b) {
  // Colour components always use 3 decimals, whatever precision the size used.
  return Number(r, 3) + " " + Number(g, 3) + " " + Number(b, 3);
}

size_t ColorOperands(std::string_view op) {
  if (op == "rg") return 3;
  if (op == "k") return 4;
  if (op == "g") return 1;
  return 0;
}

}  // namespace

int StandardFontOfFormName(std::string_view name) {
  for (int i = 0; i < 14; ++i)
    if (name == kFormFontNames[i]) return i;
  return -1;
}

std::string SetDASize(std::string_view da, double size, std::string_view formFont, int precision) {
  const std::string number = Number(size, precision);
  // An empty or all-whitespace DA becomes a new font operator with black text.
  if (Blank(da)) return "/" + std::string(formFont) + " " + number + " Tf 0 0 0 rg";
  const auto tokens = Tokens(da);
  const int tf = FontOperator(da, tokens);
  // Without a usable Tf, a font operator naming the form font is appended.
  if (tf < 0) return std::string(da) + " /" + std::string(formFont) + " " + number + " Tf";
  return Replace(da, tokens[static_cast<size_t>(tf - 1)], number);
}

std::string SetDAColor(std::string_view da, double r, double g, double b, std::string_view formFont) {
  if (Blank(da)) return "/" + std::string(formFont) + " 0 Tf " + RgbOperands(r, g, b) + " rg";
  // Every colour operator goes with its operands; the new one is appended.
  const auto tokens = Tokens(da);
  std::string out;
  size_t kept = 0;  // da[kept..] not yet copied
  for (size_t i = 0; i < tokens.size(); ++i) {
    const size_t n = ColorOperands(Text(da, tokens[i]));
    // An operator without enough tokens before it, or with a non-number among them, is left as
    // text.
    if (n == 0 || i < n) continue;
    bool numbers = true;
    for (size_t k = i - n; k < i; ++k) numbers = numbers && IsNumber(Text(da, tokens[k]));
    if (!numbers) continue;
    size_t from = tokens[i - n].start;
    while (from > kept && IsSpace(da[from - 1])) --from;
    out += da.substr(kept, from - kept);
    kept = tokens[i].end;
  }
  out += da.substr(kept);
  while (!out.empty() && IsSpace(out.back())) out.pop_back();
  // Leading whitespace is dropped, so a DA that held only a colour gives just the new operator.
  out.erase(0, out.find_first_not_of(" \t\r\n\f"));
  return (out.empty() ? "" : out + " ") + RgbOperands(r, g, b) + " rg";
}

std::string SetDAFont(std::string_view da, std::string_view fontName) {
  const std::string name = "/" + std::string(fontName);
  if (Blank(da)) return name + " 0 Tf 0 0 0 rg";
  const auto tokens = Tokens(da);
  const int tf = FontOperator(da, tokens);
  if (tf < 0) return std::string(da) + " " + name + " 0 Tf";
  return Replace(da, tokens[static_cast<size_t>(tf - 2)], name);
}

DAInfo ReadDA(std::string_view da) {
  DAInfo info;
  const auto tokens = Tokens(da);
  if (const int tf = FontOperator(da, tokens); tf >= 0) {
    // The "/" is cut from the name; the size is whatever ReadNumberText makes of the operand.
    info.font = std::string(Text(da, tokens[static_cast<size_t>(tf - 2)]).substr(1));
    info.size = ReadNumberText(Text(da, tokens[static_cast<size_t>(tf - 1)]));
  }
  for (size_t i = 0; i < tokens.size(); ++i) {
    const size_t n = ColorOperands(Text(da, tokens[i]));
    if (n == 0 || i < n) continue;
    std::vector<double> color;
    for (size_t k = i - n; k < i; ++k)
      if (IsNumber(Text(da, tokens[k]))) color.push_back(ReadNumberText(Text(da, tokens[k])));
    // The last complete colour operator wins. One with a non-number operand leaves the earlier
    // colour in place.
    if (color.size() == n) info.color = std::move(color);
  }
  return info;
}

}  // namespace veltrane::pdf
